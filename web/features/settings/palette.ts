// Class names of the settings page in its two palettes; the application
// shows the dark one.
export interface SettingsPalette {
  heading: string;
  subheading: string;
  card: string;
  cardTitle: string;
  label: string;
  value: string;
  secondary: string;
  userId: string;
  faint: string;
  logOutButton: string;
  updateButton: string;
  emphasis: string;
  progressTrack: string;
  errorBox: string;
  errorText: string;
  successBox: string;
  resetButton: string;
  confirmButton: string;
  cancelButton: string;
}

const DARK: SettingsPalette = {
  heading: 'text-zinc-100',
  subheading: 'text-zinc-400',
  card: 'bg-zinc-900/40',
  cardTitle: 'text-zinc-100',
  label: 'text-zinc-400',
  value: 'text-zinc-200',
  secondary: 'text-zinc-400',
  userId: 'text-zinc-400',
  faint: 'text-zinc-400',
  logOutButton: 'border border-zinc-700 bg-zinc-800 text-zinc-100 hover:bg-zinc-700 focus:ring-2 focus:ring-white/10',
  updateButton: 'bg-blue-600 text-white hover:bg-blue-500 focus:ring-2 focus:ring-blue-600/20',
  emphasis: 'text-emerald-400',
  progressTrack: 'bg-zinc-700',
  errorBox: 'border border-red-500/20 bg-red-500/10',
  errorText: 'text-red-400',
  successBox: 'border border-green-500/20 bg-green-500/10 text-green-400',
  resetButton:
    'border border-red-500/30 bg-red-500/10 text-red-400 hover:bg-red-500/20 focus:ring-2 focus:ring-red-500/20',
  confirmButton: 'bg-red-600 text-white hover:bg-red-700',
  cancelButton: 'bg-zinc-700 text-zinc-300 hover:bg-zinc-600',
};

const LIGHT: SettingsPalette = {
  heading: 'text-gray-900',
  subheading: 'text-gray-600',
  card: 'border border-gray-200 bg-white',
  cardTitle: 'text-gray-900',
  label: 'text-gray-500',
  value: 'text-gray-900',
  secondary: 'text-gray-600',
  userId: 'text-gray-600',
  faint: 'text-gray-500',
  logOutButton: 'border border-gray-200 bg-white text-gray-700 hover:bg-gray-50 focus:ring-2 focus:ring-white/10',
  updateButton: 'bg-blue-600 text-white hover:bg-blue-700 focus:ring-2 focus:ring-blue-600/20',
  emphasis: 'text-emerald-400',
  progressTrack: 'bg-gray-200',
  errorBox: 'border border-red-200 bg-red-50',
  errorText: 'text-red-700',
  successBox: 'border border-green-200 bg-green-50 text-green-700',
  resetButton:
    'border border-red-500/30 bg-red-500/10 text-red-400 hover:bg-red-500/20 focus:ring-2 focus:ring-red-500/20',
  confirmButton: 'bg-red-600 text-white hover:bg-red-700',
  cancelButton: 'bg-gray-200 text-gray-700 hover:bg-gray-300',
};

export const settingsPalette = (lightMode: boolean): SettingsPalette => (lightMode ? LIGHT : DARK);
