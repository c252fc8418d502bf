-- The public booking page offers exactly the book's free slots, from today to 60 days ahead, and
-- every function a client can call runs as its owner with a fixed search path (a caller's own
-- schema objects never stand in for the system's). Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f        text[] := '{}';
    k        record;
    b        uuid := prueba.id('b', 1);
    v_hoy    date;
    v_libro  text;
    v_portal text;
BEGIN
    FOR k IN SELECT p.oid::regprocedure::text AS funcion
               FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname = 'public'
                AND (has_function_privilege('anon', p.oid, 'EXECUTE')
                     OR has_function_privilege('authenticated', p.oid, 'EXECUTE'))
                AND (NOT p.prosecdef OR NOT coalesce('search_path=public, pg_temp' = ANY (p.proconfig), false))
    LOOP
        f := f || format('%s is callable by clients but not SECURITY DEFINER with search_path public, pg_temp', k.funcion);
    END LOOP;

    UPDATE tenants SET configuracion = configuracion || '{"portal": {"activo": true}}' WHERE id = b;
    -- Hours every day, so each day of the horizon has slots. On the day after tomorrow three
    -- appointments: at noon, late in the evening (the next day already in UTC) and one that began
    -- the night before.
    INSERT INTO disponibilidad_recurso (tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
    SELECT b, prueba.id('b', 91), d, '08:00', '20:00' FROM generate_series(0, 6) d WHERE d <> 1;
    v_hoy := (now() AT TIME ZONE 'America/Mexico_City')::date;
    INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, fecha_inicio, fecha_fin)
    SELECT b, prueba.id('b', 11), prueba.id('b', 91), prueba.id('b', 41),
           (v_hoy + 2 + desde) AT TIME ZONE 'America/Mexico_City', (v_hoy + 2 + hasta) AT TIME ZONE 'America/Mexico_City'
      FROM (VALUES (interval '12:10', interval '12:30'), (interval '19:10', interval '19:30'),
                   (interval '-1 hour', interval '08:15')) AS x (desde, hasta);

    FOR k IN SELECT * FROM (VALUES (-1, false), (0, true), (1, true), (2, true), (60, true), (61, false)) AS x (dias, ofrece)
    LOOP
        v_libro := prueba.valor('admin_b', format(
            $q$SELECT coalesce(string_agg(inicio::text || ' ' || recurso_id, ',' ORDER BY inicio, recurso_id), '')
                 FROM disponibilidad(%L, %L)$q$, prueba.id('b', 42), v_hoy + k.dias));
        v_portal := prueba.valor(NULL, format(
            $q$SELECT coalesce(string_agg((s ->> 'inicio')::timestamptz::text || ' ' || (s ->> 'recurso_id'), ','
                                          ORDER BY (s ->> 'inicio')::timestamptz, s ->> 'recurso_id'), '')
                 FROM jsonb_array_elements(portal_disponibilidad(%L, %L, %L)) s$q$,
            b, prueba.id('b', 42), v_hoy + k.dias));
        IF k.ofrece THEN
            f := f || prueba.revisar(format('day %s: the page offers the book''s slots', k.dias), v_portal, v_libro);
            IF v_libro = '' AND k.dias <> 0 THEN
                f := f || format('day %s: the book has no slots to compare', k.dias);
            END IF;
        ELSE
            f := f || prueba.revisar(format('day %s: the page offers nothing', k.dias), v_portal, '');
        END IF;
    END LOOP;
    f := f || prueba.revisar('the taken hours are left out, the free ones around them kept',
        prueba.valor(NULL, format($q$SELECT string_agg(to_char((s ->> 'inicio')::timestamptz AT TIME ZONE 'America/Mexico_City', 'HH24:MI'), ' ')
                                   FROM jsonb_array_elements(portal_disponibilidad(%L, %L, %L)) s
                                  WHERE to_char((s ->> 'inicio')::timestamptz AT TIME ZONE 'America/Mexico_City', 'HH24:MI')
                                        IN ('08:00', '08:30', '11:30', '12:00', '12:30', '18:30', '19:00', '19:30')$q$,
            b, prueba.id('b', 42), v_hoy + 2)),
        '08:30 11:30 12:30 18:30 19:30');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'portal: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
