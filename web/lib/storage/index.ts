export {
  clearDataWhere,
  getData,
  getSessionData,
  removeData,
  removeSessionData,
  saveData,
  saveSessionData,
} from './storage';
export * from './keys';
