-- Database roles, schemas and extensions of the stand-in backend.
--
-- The gateway connects as a superuser and runs every request in one transaction with
-- SET LOCAL ROLE anon | authenticated | service_role. Roles are cluster-wide, so creating them
-- must tolerate a cluster where another database already made them.

SET client_min_messages = warning;

DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['anon', 'authenticated', 'service_role'] LOOP
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = r) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', r);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;  -- made meanwhile by a parallel build of another database
            END;
        END IF;
    END LOOP;
END
$$;

-- service_role stands for edge functions and jobs: it passes row-level security.
ALTER ROLE anon NOLOGIN NOBYPASSRLS;
ALTER ROLE authenticated NOLOGIN NOBYPASSRLS;
ALTER ROLE service_role NOLOGIN BYPASSRLS;

CREATE SCHEMA IF NOT EXISTS privado;   -- helpers, counters, hashes: never exposed over REST
CREATE SCHEMA IF NOT EXISTS auth;
CREATE SCHEMA IF NOT EXISTS storage;

REVOKE ALL ON SCHEMA privado FROM PUBLIC;
REVOKE ALL ON SCHEMA auth FROM PUBLIC;
REVOKE ALL ON SCHEMA storage FROM PUBLIC;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;
GRANT USAGE ON SCHEMA storage TO anon, authenticated, service_role;
-- Invoker triggers call privado.mi_rol() and friends by name; no privado table is granted to anyone.
GRANT USAGE ON SCHEMA privado TO authenticated, service_role;

CREATE EXTENSION IF NOT EXISTS pgcrypto;
CREATE EXTENSION IF NOT EXISTS btree_gist;
