-- The row rules, privileges and procedures of the account service, tried by every kind of
-- caller: the owner of an integration, users it is shared with (active, expired, revoked), a
-- stranger and the anonymous public key. Each attempt runs as the caller's role with the
-- caller's claims, as the REST layer runs requests, and is rolled back afterwards.
begin;
create extension if not exists pgtap with schema extensions;
set local search_path = extensions, public;

create temporary table people (name text primary key, id uuid);
insert into people values
  ('owner', '00000000-0000-4000-8000-0000000000a1'),
  ('sharee_active', '00000000-0000-4000-8000-0000000000a2'),
  ('sharee_expired', '00000000-0000-4000-8000-0000000000a3'),
  ('sharee_revoked', '00000000-0000-4000-8000-0000000000a4'),
  ('stranger', '00000000-0000-4000-8000-0000000000a5'),
  ('anon', null);
insert into auth.users (id, email) select id, replace(name, '_', '-') || '@example.com' from people where id is not null;

insert into private.integrations (id, user_id, integration_platform, api_key, salt_version) values
  ('00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-0000000000a1', 'kevra', 'owner-ciphertext', '2');
insert into public.integration_shares (id, integration_id, owner_user_id, shared_with_user_id, app_id, scopes, expires_at, is_active)
values
  ('00000000-0000-4000-8000-0000000000c2', '00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-0000000000a1',
   '00000000-0000-4000-8000-0000000000a2', 'app-1', '{events,deals}', null, true),
  ('00000000-0000-4000-8000-0000000000c3', '00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-0000000000a1',
   '00000000-0000-4000-8000-0000000000a3', 'app-1', '{events,deals}', now() - interval '1 minute', true),
  ('00000000-0000-4000-8000-0000000000c4', '00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-0000000000a1',
   '00000000-0000-4000-8000-0000000000a4', 'app-1', '{events,deals}', now() + interval '1 day', false);
insert into public.integration_invitations (id, integration_id, owner_user_id, shared_with_email, app_id) values
  ('00000000-0000-4000-8000-0000000000d1', '00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-0000000000a1',
   'invitee@example.com', 'app-1');
insert into public.salt_table (id, salt, salt_version) values (1, 'salt', '2');

-- Rows by name: the relation's id column holds `id`.
create temporary table named_rows (name text primary key, id text);
insert into named_rows values
  ('owner member', '00000000-0000-4000-8000-0000000000a1'),
  ('stranger member', '00000000-0000-4000-8000-0000000000a5'),
  ('integration', '00000000-0000-4000-8000-0000000000b1'),
  ('active share', '00000000-0000-4000-8000-0000000000c2'),
  ('expired share', '00000000-0000-4000-8000-0000000000c3'),
  ('revoked share', '00000000-0000-4000-8000-0000000000c4'),
  ('invitation', '00000000-0000-4000-8000-0000000000d1'),
  ('salt', '1');

-- New rows, by whose they claim to be: the caller's own, or the integration owner's.
create temporary table new_rows (relation text, name text, statement text, primary key (relation, name));
insert into new_rows values
  ('integrations', 'a row of their own', 'insert into public.integrations (user_id, integration_platform, api_key) values ($1, ''kevra'', ''x'')'),
  ('integrations', 'a row for the owner', 'insert into public.integrations (user_id, integration_platform, api_key) values ($2, ''kevra'', ''x'')'),
  ('private.integrations', 'a row of their own', 'insert into private.integrations (user_id, integration_platform, api_key) values ($1, ''kevra'', ''x'')'),
  ('integration_shares', 'a row of their own', 'insert into public.integration_shares (integration_id, owner_user_id, shared_with_user_id, app_id)
     values (''00000000-0000-4000-8000-0000000000b1'', $1, ''00000000-0000-4000-8000-0000000000a5'', ''app-2'')'),
  ('integration_invitations', 'a row of their own', 'insert into public.integration_invitations (integration_id, owner_user_id, shared_with_email, app_id)
     values (''00000000-0000-4000-8000-0000000000b1'', $1, ''new@example.com'', ''app-2'')'),
  ('salt_table', 'a row of their own', 'insert into public.salt_table (salt, salt_version) values (''s'', ''9'')'),
  ('members', 'a row for the owner', 'insert into public.members (id) values ($2)');

-- Runs one statement as a caller and rolls it back; null when the database refused it
-- with insufficient privilege (a missing grant or a row rule on insert).
create function pg_temp.as_caller(caller text, statement text, a uuid default null, b uuid default null)
returns integer
language plpgsql
as $$
declare
  caller_id uuid := (select id from people where name = caller);
  affected integer;
begin
  begin
    perform set_config('role', case when caller_id is null then 'anon' else 'authenticated' end, true);
    perform set_config('request.jwt.claims',
                       json_build_object('sub', caller_id, 'role', case when caller_id is null then 'anon' else 'authenticated' end)::text,
                       true);
    execute statement using coalesce(a, caller_id), b;
    get diagnostics affected = row_count;
    raise exception using errcode = 'VTRB1';
  exception
    when sqlstate 'VTRB1' then return affected;
    when insufficient_privilege then return null;
  end;
end
$$;

-- May the caller do `operation` on the named row of `relation`? Select: the row is visible;
-- update and delete: the row is changed; insert: the new row is taken.
create function pg_temp.allowed(caller text, relation text, operation text, row_name text) returns boolean
language plpgsql
as $$
declare
  row_id text := (select id from named_rows where name = row_name);
  owner_id uuid := (select id from people where name = 'owner');
  affected integer;
begin
  if operation = 'insert' then
    affected := pg_temp.as_caller(caller, (select statement from new_rows n where n.relation = allowed.relation and n.name = row_name),
                                  null, owner_id);
  elsif operation = 'select' then
    affected := pg_temp.as_caller(caller, format('select 1 from %s where id::text = %L', relation, row_id));
  elsif operation = 'update' then
    affected := pg_temp.as_caller(caller, format('update %s set id = id where id::text = %L', relation, row_id));
  elsif operation = 'delete' then
    affected := pg_temp.as_caller(caller, format('delete from %s where id::text = %L', relation, row_id));
  end if;
  return coalesce(affected, 0) = 1;
end
$$;

create temporary table cases (caller text, relation text, operation text, row_name text, allowed boolean);
insert into cases values
  -- members: their own row only, never deleted
  ('owner', 'members', 'select', 'owner member', true),
  ('owner', 'members', 'update', 'owner member', true),
  ('owner', 'members', 'delete', 'owner member', false),
  ('owner', 'members', 'select', 'stranger member', false),
  ('owner', 'members', 'update', 'stranger member', false),
  ('stranger', 'members', 'insert', 'a row for the owner', false),
  ('anon', 'members', 'select', 'owner member', false),
  -- integrations, as served: the owner reads and changes; an active sharee reads only
  ('owner', 'integrations', 'select', 'integration', true),
  ('owner', 'integrations', 'update', 'integration', true),
  ('owner', 'integrations', 'delete', 'integration', true),
  ('owner', 'integrations', 'insert', 'a row of their own', true),
  ('sharee_active', 'integrations', 'select', 'integration', true),
  ('sharee_active', 'integrations', 'update', 'integration', false),
  ('sharee_active', 'integrations', 'delete', 'integration', false),
  ('sharee_active', 'integrations', 'insert', 'a row for the owner', false),
  ('sharee_expired', 'integrations', 'select', 'integration', false),
  ('sharee_revoked', 'integrations', 'select', 'integration', false),
  ('stranger', 'integrations', 'select', 'integration', false),
  ('stranger', 'integrations', 'update', 'integration', false),
  ('stranger', 'integrations', 'delete', 'integration', false),
  ('stranger', 'integrations', 'insert', 'a row of their own', true),
  ('stranger', 'integrations', 'insert', 'a row for the owner', false),
  ('anon', 'integrations', 'select', 'integration', false),
  ('anon', 'integrations', 'insert', 'a row for the owner', false),
  -- the stored rows, for callers that reach them with SQL of their own
  ('owner', 'private.integrations', 'select', 'integration', true),
  ('sharee_active', 'private.integrations', 'select', 'integration', true),
  ('sharee_active', 'private.integrations', 'update', 'integration', false),
  ('sharee_expired', 'private.integrations', 'select', 'integration', false),
  ('stranger', 'private.integrations', 'select', 'integration', false),
  ('stranger', 'private.integrations', 'delete', 'integration', false),
  ('stranger', 'private.integrations', 'insert', 'a row of their own', true),
  ('anon', 'private.integrations', 'select', 'integration', false),
  ('anon', 'private.integrations', 'insert', 'a row of their own', false),
  -- shares: made, changed and ended by the integration's owner; read by the user they name
  ('owner', 'integration_shares', 'select', 'active share', true),
  ('owner', 'integration_shares', 'update', 'active share', true),
  ('owner', 'integration_shares', 'delete', 'active share', true),
  ('owner', 'integration_shares', 'insert', 'a row of their own', true),
  ('sharee_active', 'integration_shares', 'select', 'active share', true),
  ('sharee_active', 'integration_shares', 'update', 'active share', false),
  ('sharee_active', 'integration_shares', 'delete', 'active share', false),
  ('sharee_active', 'integration_shares', 'insert', 'a row of their own', false),
  ('sharee_active', 'integration_shares', 'select', 'expired share', false),
  ('sharee_expired', 'integration_shares', 'select', 'expired share', true),
  ('sharee_expired', 'integration_shares', 'update', 'expired share', false),
  ('sharee_revoked', 'integration_shares', 'select', 'revoked share', true),
  ('sharee_revoked', 'integration_shares', 'update', 'revoked share', false),
  ('stranger', 'integration_shares', 'select', 'active share', false),
  ('stranger', 'integration_shares', 'insert', 'a row of their own', false),
  ('anon', 'integration_shares', 'select', 'active share', false),
  -- invitations: their owner's only
  ('owner', 'integration_invitations', 'select', 'invitation', true),
  ('owner', 'integration_invitations', 'update', 'invitation', true),
  ('owner', 'integration_invitations', 'delete', 'invitation', true),
  ('owner', 'integration_invitations', 'insert', 'a row of their own', true),
  ('sharee_active', 'integration_invitations', 'select', 'invitation', false),
  ('sharee_active', 'integration_invitations', 'insert', 'a row of their own', false),
  ('stranger', 'integration_invitations', 'select', 'invitation', false),
  ('stranger', 'integration_invitations', 'update', 'invitation', false),
  ('stranger', 'integration_invitations', 'delete', 'invitation', false),
  ('anon', 'integration_invitations', 'select', 'invitation', false),
  -- salts: read by signed-in users, written by nobody
  ('owner', 'salt_table', 'select', 'salt', true),
  ('stranger', 'salt_table', 'select', 'salt', true),
  ('owner', 'salt_table', 'update', 'salt', false),
  ('owner', 'salt_table', 'delete', 'salt', false),
  ('owner', 'salt_table', 'insert', 'a row of their own', false),
  ('anon', 'salt_table', 'select', 'salt', false);

-- The owner-only columns of the shared integration, as each caller reads them.
create temporary table column_cases (caller text, statement text, expected text);
insert into column_cases values
  ('owner', 'select api_key from public.integrations where id = ''00000000-0000-4000-8000-0000000000b1''', 'owner-ciphertext'),
  ('owner', 'select salt_version from public.integrations where id = ''00000000-0000-4000-8000-0000000000b1''', '2'),
  ('sharee_active', 'select api_key from public.integrations where id = ''00000000-0000-4000-8000-0000000000b1''', null),
  ('sharee_active', 'select salt_version from public.integrations where id = ''00000000-0000-4000-8000-0000000000b1''', null),
  ('sharee_active', 'select api_key from private.owned_integration_secret(''00000000-0000-4000-8000-0000000000b1'')', null),
  -- a filter on them finds nothing for the sharee
  ('sharee_active', 'select id::text from public.integrations where api_key = ''owner-ciphertext''', null),
  ('sharee_active', 'select id::text from public.integrations where salt_version = ''2''', null),
  ('sharee_active', 'select id::text from public.integrations where api_key is not null', null),
  ('owner', 'select id::text from public.integrations where api_key like ''owner-%''', '00000000-0000-4000-8000-0000000000b1');

-- Reads one text as a caller; 'refused' when the database refused it.
create function pg_temp.read_as(caller text, statement text) returns text
language plpgsql
as $$
declare
  caller_id uuid := (select id from people where name = caller);
  answer text;
begin
  begin
    perform set_config('role', 'authenticated', true);
    perform set_config('request.jwt.claims', json_build_object('sub', caller_id, 'role', 'authenticated')::text, true);
    execute statement into answer;
    raise exception using errcode = 'VTRB1';
  exception
    when sqlstate 'VTRB1' then return answer;
    when insufficient_privilege then return 'refused';
  end;
end
$$;

-- Who may read whose agency data, through the same rule.
create temporary table agency_cases (caller text, owner text, app_id text, resource text, expected text);
insert into agency_cases values
  ('owner', 'owner', 'any-app', 'contracts', 'allowed'),
  ('owner', '', 'any-app', 'events', 'allowed'),
  ('sharee_active', 'owner', 'app-1', 'events', 'allowed'),
  ('sharee_active', 'owner', 'app-1', 'invoices', 'forbidden'),
  ('sharee_active', 'owner', 'app-2', 'events', 'forbidden'),
  ('sharee_expired', 'owner', 'app-1', 'events', 'forbidden'),
  ('sharee_revoked', 'owner', 'app-1', 'events', 'forbidden'),
  ('stranger', 'owner', 'app-1', 'events', 'forbidden'),
  ('stranger', '', 'app-1', 'events', 'no_integration'),
  ('stranger', 'not-a-user-id', 'app-1', 'events', 'forbidden');

-- Which roles may call which procedure.
create temporary table procedure_cases (caller text, statement text, allowed boolean);
insert into procedure_cases values
  ('anon', 'select public.check_user_exists(''owner@example.com'')', true),
  ('anon', 'select public.get_user_email(''00000000-0000-4000-8000-0000000000a1'')', false),
  ('anon', 'select * from public.check_user_by_email(''owner@example.com'')', false),
  ('anon', 'select public.convert_invitations_for_user(null, null)', false),
  ('anon', 'select private.agency_read_access('''', '''', ''events'')', false),
  ('stranger', 'select public.get_user_email(''00000000-0000-4000-8000-0000000000a1'')', true),
  ('stranger', 'select * from public.check_user_by_email(''owner@example.com'')', true),
  ('stranger', 'select public.convert_invitations_for_user(''00000000-0000-4000-8000-0000000000a5'', null)', true),
  ('stranger', 'select public.convert_invitations_for_user(''00000000-0000-4000-8000-0000000000a1'', null)', false);

select plan(
  (select count(*)::int from cases) + (select count(*)::int from column_cases)
  + (select count(*)::int from agency_cases) + (select count(*)::int from procedure_cases) + 4
);

select is(pg_temp.allowed(caller, relation, operation, row_name), allowed,
          format('%s %s %s %s in %s', caller, case when allowed then 'may' else 'may not' end, operation, row_name, relation))
from cases;

select is(pg_temp.read_as(caller, statement), expected, format('%s: %s', caller, statement))
from column_cases;

select is(pg_temp.read_as(caller, format('select private.agency_read_access(%L, %L, %L)',
                                          (select coalesce(p.id::text, agency_cases.owner) from (select 1) one
                                           left join people p on p.name = agency_cases.owner),
                                          app_id, resource)),
          expected, format('%s reading %s''s %s for %s: %s', caller, owner, resource, app_id, expected))
from agency_cases;

select is(pg_temp.as_caller(caller, statement) is not null, allowed,
          format('%s %s call: %s', caller, case when allowed then 'may' else 'may not' end, statement))
from procedure_cases;

-- The key's ciphertext cannot be selected from the stored rows at all, not even by its owner.
select is(pg_temp.read_as('owner', 'select api_key from private.integrations limit 1'), 'refused',
          'the stored ciphertext is not selectable');
select is(pg_temp.read_as('sharee_active', 'select salt_version from private.integrations limit 1'), 'refused',
          'the stored salt version is not selectable');

-- An invitation becomes a share at the invited user's sign-in, for that user alone.
insert into auth.users (id, email) values ('00000000-0000-4000-8000-0000000000a6', 'invitee@example.com');
insert into people values ('invitee', '00000000-0000-4000-8000-0000000000a6');
set local role authenticated;
set local request.jwt.claims = '{"sub": "00000000-0000-4000-8000-0000000000a6", "role": "authenticated"}';
select is(public.convert_invitations_for_user(null, null), 1, 'the invitee''s pending invitation is converted');
reset role;
select is(
  (select count(*)::int from public.integration_shares
   where shared_with_user_id = '00000000-0000-4000-8000-0000000000a6' and is_active and app_id = 'app-1'),
  1, 'it left one active share for the invitation''s application');

select * from finish();
rollback;
