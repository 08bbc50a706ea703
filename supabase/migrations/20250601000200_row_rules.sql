-- Who may read and change which rows. The application leaves these rules to the service: they
-- are what keeps one agency's keys and data from another.
--
-- Every request runs as anon or authenticated with its verified claims set for the
-- transaction (auth.uid() is the caller). Row-level security decides the rows; privileges
-- decide the columns. A sharee reads a shared integration but never the owner's key
-- ciphertext or salt version: the stored rows (private.integrations) give the authenticated
-- role no SELECT on those two columns, and the view public.integrations, which the REST
-- interface serves as "integrations", hands them out through a security-definer function that
-- answers only the row's owner.

-- Start from nothing: a hosted project grants every role everything in public by default.
revoke all on public.members, public.integration_shares, public.integration_invitations, public.salt_table
  from public, anon, authenticated, service_role;
revoke all on private.integrations from public, anon, authenticated, service_role;
grant usage on schema private to anon, authenticated, service_role;

-- Helpers of the rules. They read past the row rules (security definer), so each answers one
-- yes-or-no question about the caller and nothing else.

-- Whether the caller owns the integration.
create function private.owns_integration(p_integration_id uuid) returns boolean
language sql stable
security definer
set search_path = ''
as $$
  select exists (
    select 1 from private.integrations i where i.id = p_integration_id and i.user_id = auth.uid()
  )
$$;

-- Whether an active share that has not ended gives the caller the integration, optionally for
-- one application and one data scope. The row rules and the agency data function use it alike.
create function private.share_grants(p_integration_id uuid, p_app_id text default null, p_scope text default null)
returns boolean
language sql stable
security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.integration_shares s
    where s.integration_id = p_integration_id
      and s.shared_with_user_id = auth.uid()
      and s.is_active
      and (s.expires_at is null or s.expires_at > now())
      and (p_app_id is null or s.app_id = p_app_id)
      and (p_scope is null or p_scope = any (s.scopes))
  )
$$;

-- The owner-only columns of an integration, for its owner; no row for anybody else.
create function private.owned_integration_secret(p_integration_id uuid, out api_key text, out salt_version text)
returns setof record
language sql stable
security definer
set search_path = ''
as $$
  select i.api_key, i.salt_version from private.integrations i
  where i.id = p_integration_id and i.user_id = auth.uid()
$$;

revoke all on function private.owns_integration(uuid), private.share_grants(uuid, text, text),
  private.owned_integration_secret(uuid) from public;
grant execute on function private.owns_integration(uuid), private.share_grants(uuid, text, text),
  private.owned_integration_secret(uuid) to anon, authenticated, service_role;

-- Integrations as the REST interface serves them. security_invoker: the caller's own rights
-- and row rules apply to the stored rows underneath.
create view public.integrations with (security_invoker = true) as
select
  i.id,
  i.user_id,
  i.integration_type,
  i.integration_platform,
  secret.api_key,
  secret.salt_version,
  i.is_active,
  i.config,
  i.created_at,
  i.updated_at
from private.integrations i
left join lateral private.owned_integration_secret(i.id) secret on true;

-- An insert through the view fills omitted columns as the stored table would.
alter view public.integrations alter column id set default gen_random_uuid();
alter view public.integrations alter column integration_type set default 'api_key';
alter view public.integrations alter column is_active set default true;
alter view public.integrations alter column config set default '{}';
alter view public.integrations alter column created_at set default now();
alter view public.integrations alter column updated_at set default now();

-- Writes through the view go to the stored rows as the caller (security invoker), so the
-- stored table's row rules, constraints and error messages apply unchanged.
create function private.integrations_view_insert() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  insert into private.integrations (id, user_id, integration_type, integration_platform, api_key, salt_version,
                                    is_active, config, created_at, updated_at)
  values (new.id, new.user_id, new.integration_type, new.integration_platform, new.api_key, new.salt_version,
          new.is_active, new.config, new.created_at, new.updated_at);
  return new;
end
$$;

create function private.integrations_view_update() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  -- The stored table's own trigger touches updated_at; the answer shows what it stored.
  update private.integrations
  set id = new.id, user_id = new.user_id, integration_type = new.integration_type,
      integration_platform = new.integration_platform, api_key = new.api_key, salt_version = new.salt_version,
      is_active = new.is_active, config = new.config, created_at = new.created_at, updated_at = new.updated_at
  where id = old.id
  returning updated_at into new.updated_at;
  if not found then
    return null;
  end if;
  return new;
end
$$;

create function private.integrations_view_delete() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  delete from private.integrations where id = old.id;
  if not found then
    return null;
  end if;
  return old;
end
$$;

create trigger integrations_view_insert instead of insert on public.integrations
  for each row execute function private.integrations_view_insert();
create trigger integrations_view_update instead of update on public.integrations
  for each row execute function private.integrations_view_update();
create trigger integrations_view_delete instead of delete on public.integrations
  for each row execute function private.integrations_view_delete();

-- Privileges. Anonymous callers may ask and get no rows; they change nothing.
grant select on public.members, public.integrations, public.integration_shares, public.integration_invitations,
  public.salt_table to anon;
grant select (id, user_id, integration_type, integration_platform, is_active, config, created_at, updated_at)
  on private.integrations to anon;

grant select, insert, update on public.members to authenticated;
grant select on public.salt_table to authenticated;
grant select, insert, update, delete on public.integrations, public.integration_shares,
  public.integration_invitations to authenticated;
-- The stored integrations: every column may be written, but the key's ciphertext and its salt
-- version are never selected (only through owned_integration_secret).
grant select (id, user_id, integration_type, integration_platform, is_active, config, created_at, updated_at)
  on private.integrations to authenticated;
grant insert, update, delete on private.integrations to authenticated;

grant select, insert, update, delete on public.members, public.integrations, public.integration_shares,
  public.integration_invitations, public.salt_table to service_role;
grant select, insert, update, delete on private.integrations to service_role;

-- Row rules. No policy names anon: anonymous callers see nothing.
alter table public.members enable row level security;
alter table private.integrations enable row level security;
alter table public.integration_shares enable row level security;
alter table public.integration_invitations enable row level security;
alter table public.salt_table enable row level security;

create policy members_own_read on public.members for select to authenticated
  using (id = auth.uid());
create policy members_own_insert on public.members for insert to authenticated
  with check (id = auth.uid());
create policy members_own_update on public.members for update to authenticated
  using (id = auth.uid()) with check (id = auth.uid());

create policy salts_read on public.salt_table for select to authenticated
  using (true);

-- The owner reads and changes their integrations; a sharee only reads one, while a share of it
-- is active and has not ended.
create policy integrations_owner on private.integrations for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
create policy integrations_sharee_read on private.integrations for select to authenticated
  using (private.share_grants(id));

-- Shares: the integration's owner makes, changes and ends them for their own integration; the
-- user a share was made with and the user who made it read it.
create policy shares_read on public.integration_shares for select to authenticated
  using (private.owns_integration(integration_id) or owner_user_id = auth.uid() or shared_with_user_id = auth.uid());
create policy shares_insert on public.integration_shares for insert to authenticated
  with check (owner_user_id = auth.uid() and private.owns_integration(integration_id));
create policy shares_update on public.integration_shares for update to authenticated
  using (private.owns_integration(integration_id))
  with check (owner_user_id = auth.uid() and private.owns_integration(integration_id));
create policy shares_delete on public.integration_shares for delete to authenticated
  using (private.owns_integration(integration_id));

-- Invitations: as shares, but visible to their owner only (the invited address has no account).
create policy invitations_read on public.integration_invitations for select to authenticated
  using (private.owns_integration(integration_id) or owner_user_id = auth.uid());
create policy invitations_insert on public.integration_invitations for insert to authenticated
  with check (owner_user_id = auth.uid() and private.owns_integration(integration_id));
create policy invitations_update on public.integration_invitations for update to authenticated
  using (private.owns_integration(integration_id))
  with check (owner_user_id = auth.uid() and private.owns_integration(integration_id));
create policy invitations_delete on public.integration_invitations for delete to authenticated
  using (private.owns_integration(integration_id));
