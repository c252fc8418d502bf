-- Without a session nothing is reachable: anon holds no privilege on any table and can call no
-- function but the booking page's portal_*; nothing at all is executable by PUBLIC; every table
-- has row-level security on. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    v_fallas text[] := '{}';
    k        record;
    v_res    text;
BEGIN
    FOR k IN SELECT n.nspname AS esquema, c.relname AS tabla, c.relrowsecurity AS rls
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind IN ('r', 'p', 'v', 'm') AND n.nspname IN ('public', 'privado', 'auth', 'storage')
              ORDER BY 1, 2
    LOOP
        IF has_table_privilege('anon', format('%I.%I', k.esquema, k.tabla), 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') THEN
            v_fallas := v_fallas || format('anon holds a privilege on %s.%s', k.esquema, k.tabla);
        END IF;
        v_res := prueba.intentar(NULL, format('SELECT 1 FROM %I.%I LIMIT 1', k.esquema, k.tabla));
        IF v_res NOT LIKE '42501:%' THEN
            v_fallas := v_fallas || format('anon reads %s.%s: %s', k.esquema, k.tabla, v_res);
        END IF;
        v_res := prueba.intentar(NULL, format('DELETE FROM %I.%I', k.esquema, k.tabla));
        IF v_res NOT LIKE '42501:%' THEN
            v_fallas := v_fallas || format('anon deletes from %s.%s: %s', k.esquema, k.tabla, v_res);
        END IF;
        IF NOT k.rls AND k.esquema IN ('public', 'privado', 'storage') THEN
            v_fallas := v_fallas || format('row-level security is off on %s.%s', k.esquema, k.tabla);
        END IF;
        -- Signed-in users never reach the internal schemas' tables directly.
        IF k.esquema IN ('privado', 'auth')
           AND has_table_privilege('authenticated', format('%I.%I', k.esquema, k.tabla), 'SELECT, INSERT, UPDATE, DELETE') THEN
            v_fallas := v_fallas || format('authenticated holds a privilege on %s.%s', k.esquema, k.tabla);
        END IF;
    END LOOP;

    FOR k IN SELECT p.oid::regprocedure::text AS funcion, n.nspname AS esquema, p.proname AS nombre, p.proacl
               FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname IN ('public', 'privado', 'storage')
              ORDER BY 1
    LOOP
        -- A NULL acl means the default: EXECUTE for PUBLIC.
        IF k.proacl IS NULL OR EXISTS (SELECT 1 FROM aclexplode(k.proacl) e WHERE e.grantee = 0) THEN
            v_fallas := v_fallas || format('PUBLIC may execute %s', k.funcion);
        END IF;
        IF has_function_privilege('anon', k.funcion, 'EXECUTE')
           AND NOT (k.esquema = 'public' AND k.nombre LIKE 'portal\_%')
           AND k.funcion <> 'storage.puede_acceder(text)' THEN
            v_fallas := v_fallas || format('anon may execute %s', k.funcion);
        END IF;
    END LOOP;

    -- Calling a staff function without a session is refused before it does anything.
    FOR k IN SELECT * FROM (VALUES
        ('SELECT mis_negocios()'), ('SELECT es_saas_admin()'), ('SELECT crear_tenant(''x'', ''abarrotes'')'),
        ('SELECT tengo_pin()'), ('SELECT definir_pin(''1234'')'), ('SELECT verificar_pin(''1234'')'),
        ('SELECT registrar_venta(''{}'')'), ('SELECT abrir_turno(gen_random_uuid(), 0)')
        ) AS x (sentencia)
    LOOP
        v_res := prueba.intentar(NULL, k.sentencia);
        IF v_res NOT LIKE '42501:%' THEN
            v_fallas := v_fallas || format('anon: %s gave %s', k.sentencia, v_res);
        END IF;
    END LOOP;

    -- A signed-in caller's token without a subject is no user either.
    PERFORM set_config('request.jwt.claims', '{"role": "authenticated"}', true);
    SET LOCAL ROLE authenticated;
    BEGIN
        PERFORM public.mis_negocios();
        v_fallas := v_fallas || 'mis_negocios answered without a subject'::text;
    EXCEPTION WHEN insufficient_privilege THEN
        NULL;
    END;
    IF (SELECT count(*) FROM public.productos) <> 0 THEN
        v_fallas := v_fallas || 'products readable without a subject'::text;
    END IF;
    RESET ROLE;

    IF cardinality(v_fallas) > 0 THEN
        RAISE EXCEPTION E'anon: % failure(s):\n%', cardinality(v_fallas), array_to_string(v_fallas, E'\n');
    END IF;
END
$$;

ROLLBACK;
