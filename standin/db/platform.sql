-- What a hosted account service (Supabase) provides before this project's migrations run: its
-- roles, the sign-in service's schema and the functions that read the caller's claims. The
-- stand-in applies this once to a new cluster as the bootstrap superuser (supabase_admin); a
-- real deployment already has all of it and applies only supabase/migrations.

-- The role migrations run as: it owns the application's objects and is no superuser, as on a
-- hosted project, so its security-definer functions hold only what it was granted.
create role postgres login createrole bypassrls;
alter schema public owner to postgres;
grant create on database postgres to postgres;

-- The roles requests run as, and the one the REST layer logs in as and switches from.
create role anon nologin noinherit;
create role authenticated nologin noinherit;
create role service_role nologin noinherit bypassrls;
create role authenticator login noinherit;
grant anon, authenticated, service_role to authenticator;
alter role authenticator set statement_timeout = '8s';

-- The sign-in service's own role. The stand-in plays that service on the same connections, so
-- the authenticator may switch to it as well; requests never choose a role themselves.
create role supabase_auth_admin login noinherit;
grant supabase_auth_admin to authenticator;

create schema extensions;
grant usage on schema extensions to postgres, anon, authenticated, service_role;

create schema auth authorization supabase_auth_admin;
grant usage on schema auth to postgres, anon, authenticated, service_role;

set role supabase_auth_admin;

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique, -- lower-cased by the sign-in service
  email_confirmed_at timestamptz,
  last_sign_in_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- One pending code per user; only its hash is kept.
create table auth.one_time_codes (
  user_id uuid primary key references auth.users (id) on delete cascade,
  code_hash text not null,
  expires_at timestamptz not null
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);
create index sessions_user_id_idx on auth.sessions (user_id);

-- Rotating refresh tokens, by hash: a revoked one is kept to recognise its reuse.
create table auth.refresh_tokens (
  token_hash text primary key,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  revoked boolean not null default false,
  created_at timestamptz not null default now()
);

-- The verified claims of the request's token, set for its transaction by the REST layer.
create function auth.jwt() returns jsonb
language sql stable
as $$ select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;

create function auth.uid() returns uuid
language sql stable
as $$ select nullif(auth.jwt() ->> 'sub', '')::uuid $$;

create function auth.role() returns text
language sql stable
as $$ select auth.jwt() ->> 'role' $$;

reset role;

-- As on a hosted project, migrations may read users, point foreign keys at them and react to
-- new ones.
grant select, references, trigger on auth.users to postgres;
