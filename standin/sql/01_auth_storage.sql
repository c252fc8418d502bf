-- Accounts and object storage of the stand-in, as the gateway reads and writes them (through its
-- superuser connection), plus the claim helpers every policy and function relies on.

CREATE TABLE IF NOT EXISTS auth.users (
    id                 uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    email              text        NOT NULL UNIQUE,
    encrypted_password text        NOT NULL,   -- crypt(pw, gen_salt('bf', 8)); never the password
    raw_user_meta_data jsonb       NOT NULL DEFAULT '{}',
    raw_app_meta_data  jsonb       NOT NULL DEFAULT '{}',
    email_confirmed_at timestamptz,
    last_sign_in_at    timestamptz,
    created_at         timestamptz NOT NULL DEFAULT now(),
    updated_at         timestamptz NOT NULL DEFAULT now()
);

-- Addresses are kept lower-case and without surrounding blanks, so the UNIQUE constraint is
-- case-insensitive in effect and look-ups compare against lower(trim(input)).
CREATE OR REPLACE FUNCTION auth.users_normalizar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.email := lower(btrim(NEW.email));
    IF TG_OP = 'UPDATE' THEN
        NEW.updated_at := now();
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER users_normalizar BEFORE INSERT OR UPDATE ON auth.users
    FOR EACH ROW EXECUTE FUNCTION auth.users_normalizar();

ALTER TABLE auth.users ENABLE ROW LEVEL SECURITY;   -- no policy: only the gateway's own connection

-- Claims of the request, set by the gateway with set_config('request.jwt.claims', json, true).
-- The older per-claim setting request.jwt.claim.<name> is honoured too.
CREATE OR REPLACE FUNCTION auth.jwt() RETURNS jsonb
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.claim', true), ''),
                    nullif(current_setting('request.jwt.claims', true), ''))::jsonb
$$;

-- The signed-in user's id; NULL without a session (and for a subject that is not a uuid).
CREATE OR REPLACE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN s ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN s::uuid END
    FROM (SELECT coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                          nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub') AS s) AS c
$$;

CREATE OR REPLACE FUNCTION auth.role() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.claim.role', true), ''),
                    nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role')
$$;

CREATE OR REPLACE FUNCTION auth.email() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.claim.email', true), ''),
                    nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'email')
$$;

REVOKE EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role(), auth.email(), auth.users_normalizar() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role(), auth.email() TO anon, authenticated, service_role;

-- Object storage. Object names are "<tenant_id>/<file>"; storage.puede_acceder() (defined with the
-- tenancy helpers) tells whether the caller may touch a name.
CREATE TABLE IF NOT EXISTS storage.buckets (
    id     text PRIMARY KEY,
    name   text,
    public boolean DEFAULT false
);

CREATE TABLE IF NOT EXISTS storage.objects (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    bucket_id  text        REFERENCES storage.buckets (id),
    name       text        NOT NULL,
    owner      uuid,
    metadata   jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (bucket_id, name)
);

INSERT INTO storage.buckets (id, name, public)
VALUES ('fotos-catalogo', 'fotos-catalogo', false)
ON CONFLICT (id) DO NOTHING;

ALTER TABLE storage.buckets ENABLE ROW LEVEL SECURITY;
ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;
