-- Internal tables of the authentication service: sessions, rotated refresh tokens (with their parent),
-- PKCE flow state, one-time token hashes and e-mailed sign-in codes. Only the gateway's own database
-- account uses them; no API role may read them. Tokens and codes are stored as hashes only.
CREATE SCHEMA IF NOT EXISTS auth;

CREATE TABLE IF NOT EXISTS auth.sessions (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id     uuid NOT NULL,
    amr         jsonb NOT NULL DEFAULT '[]'::jsonb,
    created_at  timestamptz NOT NULL DEFAULT now(),
    updated_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS sessions_user_idx ON auth.sessions (user_id);

CREATE TABLE IF NOT EXISTS auth.refresh_tokens (
    id          bigserial PRIMARY KEY,
    token_hash  text NOT NULL UNIQUE,                 -- sha-256 hex of the opaque token
    session_id  uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
    user_id     uuid NOT NULL,
    parent_id   bigint REFERENCES auth.refresh_tokens (id) ON DELETE CASCADE,
    revoked     boolean NOT NULL DEFAULT false,
    created_at  timestamptz NOT NULL DEFAULT now(),
    updated_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS refresh_tokens_session_idx ON auth.refresh_tokens (session_id);

CREATE TABLE IF NOT EXISTS auth.flow_state (
    id                    uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id               uuid NOT NULL,
    auth_code_hash        text UNIQUE,                -- set when the link is opened
    code_challenge        text NOT NULL,
    code_challenge_method text NOT NULL CHECK (code_challenge_method IN ('s256', 'plain')),
    authentication_method text NOT NULL,
    created_at            timestamptz NOT NULL DEFAULT now(),
    updated_at            timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS auth.one_time_tokens (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id        uuid NOT NULL,
    token_type     text NOT NULL CHECK (token_type IN ('magiclink', 'signup', 'recovery')),
    token_hash     text NOT NULL UNIQUE,              -- sha-256 hex of the token sent out
    flow_state_id  uuid REFERENCES auth.flow_state (id) ON DELETE CASCADE,
    created_at     timestamptz NOT NULL DEFAULT now(),
    expires_at     timestamptz NOT NULL
);

-- Sign-in codes of the `codigo-verificacion` function (bcrypt hashes; one live code per address and device).
CREATE TABLE IF NOT EXISTS auth.email_codes (
    correo              text NOT NULL,
    dispositivo         text NOT NULL,
    codigo_hash         text NOT NULL,
    creado_en           timestamptz NOT NULL DEFAULT now(),
    expira_en           timestamptz NOT NULL,
    intentos_restantes  integer NOT NULL DEFAULT 5,
    usado               boolean NOT NULL DEFAULT false,
    PRIMARY KEY (correo, dispositivo)
);

REVOKE ALL ON auth.sessions, auth.refresh_tokens, auth.flow_state, auth.one_time_tokens, auth.email_codes
    FROM PUBLIC;
REVOKE ALL ON SEQUENCE auth.refresh_tokens_id_seq FROM PUBLIC;
DO $$
DECLARE r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['anon', 'authenticated', 'service_role'] LOOP
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            EXECUTE format('REVOKE ALL ON auth.sessions, auth.refresh_tokens, auth.flow_state, '
                           'auth.one_time_tokens, auth.email_codes FROM %I', r);
            EXECUTE format('REVOKE ALL ON SEQUENCE auth.refresh_tokens_id_seq FROM %I', r);
        END IF;
    END LOOP;
END $$;
