-- The remote procedures the application calls, and the access rule of the agency data function.
-- Those that look at other users run as their owner (security definer) with an empty search
-- path, and answer only what their signature promises; each may be called only by the roles
-- that need it.

-- Whether an address has an account; asked before sign-in.
create function public.check_user_exists(email_input text) returns boolean
language sql stable
security definer
set search_path = ''
as $$
  select exists (select 1 from auth.users u where u.email = lower(email_input))
$$;

-- An owner's address, shown beside what they shared.
create function public.get_user_email(p_user_id uuid) returns text
language sql stable
security definer
set search_path = ''
as $$
  select u.email from auth.users u where u.id = p_user_id
$$;

-- Whether an address has an account, and its user id: one row either way.
create function public.check_user_by_email(p_email text) returns table (user_exists boolean, user_id uuid)
language sql stable
security definer
set search_path = ''
as $$
  select found.id is not null, found.id
  from (select 1) one
  left join (select u.id from auth.users u where u.email = lower(p_email)) found on true
$$;

-- Turns the caller's pending, unexpired invitations into shares (reusing a revoked share of
-- the same integration, user and application) and answers how many. It acts for the caller of
-- the token only: the ids in the call are checked against it, never trusted.
create function public.convert_invitations_for_user(p_user_id uuid, p_email text) returns integer
language plpgsql
security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
  caller_email text;
  converted integer := 0;
  invitation record;
begin
  if p_user_id is not null and p_user_id is distinct from caller then
    raise exception 'permission denied: invitations can only be converted for the caller'
      using errcode = 'insufficient_privilege';
  end if;
  select u.email into caller_email from auth.users u where u.id = caller;
  if caller_email is null then
    return 0;
  end if;
  for invitation in
    select * from public.integration_invitations i
    where i.status = 'pending'
      and lower(i.shared_with_email) = caller_email
      and (i.expires_at is null or i.expires_at > now())
    order by i.created_at
    for update
  loop
    insert into public.integration_shares (integration_id, owner_user_id, shared_with_user_id, app_id, scopes,
                                           expires_at, is_active)
    values (invitation.integration_id, invitation.owner_user_id, caller, invitation.app_id, invitation.scopes,
            invitation.expires_at, true)
    on conflict on constraint integration_shares_unique_share do update
      set owner_user_id = excluded.owner_user_id, scopes = excluded.scopes, expires_at = excluded.expires_at,
          is_active = true;
    update public.integration_invitations set status = 'accepted' where id = invitation.id;
    converted := converted + 1;
  end loop;
  return converted;
end
$$;

revoke all on function public.check_user_exists(text), public.get_user_email(uuid),
  public.check_user_by_email(text), public.convert_invitations_for_user(uuid, text) from public;
grant execute on function public.check_user_exists(text) to anon, authenticated, service_role;
grant execute on function public.get_user_email(uuid), public.check_user_by_email(text),
  public.convert_invitations_for_user(uuid, text) to authenticated, service_role;

-- Whether the caller may read the agency data of `p_owner` (empty: the caller) for an
-- application and a data scope, as the agency data function asks before it answers:
-- 'allowed'; 'no_integration' when the caller reads their own and has no active KEVRA
-- integration; 'forbidden' otherwise. A sharee needs a share of one of the owner's active KEVRA
-- integrations that grants that application and scope (the same rule as the row rules).
create function private.agency_read_access(p_owner text, p_app_id text, p_resource text) returns text
language sql stable
security definer
set search_path = ''
as $$
  with owner as (
    select coalesce(nullif(lower(p_owner), ''), auth.uid()::text) as id
  ),
  kevra as (
    select i.id from private.integrations i, owner
    where i.user_id::text = owner.id and i.integration_platform = 'kevra' and i.is_active
  )
  select case
    when auth.uid() is null then 'forbidden'
    when (select id from owner) = auth.uid()::text then
      case when exists (select 1 from kevra) then 'allowed' else 'no_integration' end
    when exists (select 1 from kevra where private.share_grants(kevra.id, p_app_id, p_resource)) then 'allowed'
    else 'forbidden'
  end
$$;

revoke all on function private.agency_read_access(text, text, text) from public;
grant execute on function private.agency_read_access(text, text, text) to authenticated;
