-- Business-wide functions: the business type change and the deletion of a business. Refusals by
-- role and across businesses, a crafted type code, and what each keeps of the configuration and
-- of the rows. Needs fixture.sql. Leaves no trace.

BEGIN;

-- An account's token holding one sign-in by p_metodo (none when NULL) made p_hace seconds ago, as
-- the gateway passes a real token's claims on.
CREATE FUNCTION prueba.firmado(p_metodo text, p_hace numeric) RETURNS jsonb
LANGUAGE sql STABLE AS $f$
    SELECT CASE WHEN p_metodo IS NULL THEN '[]'::jsonb
                ELSE jsonb_build_array(jsonb_build_object('method', p_metodo,
                         'timestamp', floor(extract(epoch FROM now()) - p_hace))) END
$f$;

DO $$
DECLARE
    f     text[] := '{}';
    k     record;
    v_res text;
    a     uuid := prueba.id('a', 1);
    b     uuid := prueba.id('b', 1);
    v_doc jsonb := '{"modulos": {"menu": true, "agenda": false, "x_nuevo": 7}, "rfc": "XAXX010101000",
                     "clave_desconocida": {"a": [1, 2]}, "cobro": {"tarjeta": false}}';
BEGIN
    -- Refusals: other roles, other businesses, crafted codes; none of them changes a row.
    UPDATE tenants SET configuracion = v_doc WHERE id = a;
    INSERT INTO tenant_usuarios (tenant_id, usuario_id, rol) VALUES (a, prueba.u('sin_negocio'), 'admin');
    FOR k IN SELECT * FROM (VALUES
        ('cajero_a',    format($q$SELECT cambiar_giro(%L, 'spa')$q$, a), '42501'),
        ('gerente_a',   format($q$SELECT cambiar_giro(%L, 'spa')$q$, a), '42501:Solo el correo maestro cambia el giro del negocio.'),
        ('admin_b',     format($q$SELECT cambiar_giro(%L, 'spa')$q$, a), '42501'),
        (NULL,          format($q$SELECT cambiar_giro(%L, 'spa')$q$, a), '42501'),
        ('admin_a',     format($q$SELECT cambiar_giro(%L, 'ferreteria')$q$, a), 'P0001:Elige un giro válido.'),
        ('admin_a',     format($q$SELECT cambiar_giro(%L, 'spa'' OR true --')$q$, a), 'P0001:Elige un giro válido.'),
        ('admin_a',     format($q$SELECT cambiar_giro(%L, NULL)$q$, a), 'P0001:Elige un giro válido.'),
        ('cajero_a',    format($q$SELECT eliminar_negocio(%L)$q$, a), '42501'),
        ('gerente_a',   format($q$SELECT eliminar_negocio(%L)$q$, a), '42501'),
        ('admin_b',     format($q$SELECT eliminar_negocio(%L)$q$, a), '42501'),
        ('sin_negocio', format($q$SELECT eliminar_negocio(%L)$q$, a), '42501:Solo el titular del negocio puede eliminarlo.'),
        ('operador',    format($q$SELECT eliminar_negocio(%L)$q$, a), '42501:Solo el titular del negocio puede eliminarlo.'),
        (NULL,          format($q$SELECT eliminar_negocio(%L)$q$, a), '42501'),
        -- the configuration through REST: another business's admin and a cashier change no row
        ('admin_b',     format($q$UPDATE tenants SET configuracion = '{}' WHERE id = %L$q$, a), 'ok:0'),
        ('cajero_a',    format($q$UPDATE tenants SET configuracion = '{}' WHERE id = %L$q$, a), 'ok:0'),
        ('admin_a',     format($q$UPDATE tenants SET configuracion = '[1]' WHERE id = %L$q$, a), '23514'),
        ('admin_a',     format($q$UPDATE tenants SET giro_negocio = 'spa' WHERE id = %L$q$, a), '42501'),
        ('admin_a',     format($q$UPDATE tenants SET eliminado_en = now() WHERE id = %L$q$, a), '42501'),
        -- the audit log: the master account of the business only
        ('gerente_a',   format($q$SELECT count(*) FROM auditoria WHERE tenant_id = %L$q$, a), 'ok:1'),
        ('admin_b',     format($q$DELETE FROM auditoria WHERE tenant_id = %L$q$, a), '42501')
        ) AS x (quien, sentencia, esperado)
    LOOP
        v_res := prueba.intentar(k.quien, k.sentencia);
        IF v_res NOT LIKE k.esperado || '%' THEN
            f := f || format(E'%s: %s\n    expected %s, got %s', k.quien, k.sentencia, k.esperado, v_res);
        END IF;
    END LOOP;
    f := f || prueba.revisar('refusals leave the business as it was',
        (SELECT row(giro_negocio, configuracion = v_doc, eliminado_en IS NULL)::text FROM tenants WHERE id = a),
        '(abarrotes,t,t)');
    f := f || prueba.revisar('a manager reads no audit entry',
        prueba.valor('gerente_a', format('SELECT count(*) FROM auditoria WHERE tenant_id = %L', a)), '0');
    f := f || prueba.revisar('the master account reads the audit entries',
        prueba.valor('admin_a', format('SELECT count(*) > 0 FROM auditoria WHERE tenant_id = %L', a)), 'true');

    -- The type change switches the type's modules on, never off, and keeps every other key.
    f := f || prueba.revisar('type change', prueba.intentar('admin_a', format($q$SELECT cambiar_giro(%L, 'barberia')$q$, a)), 'ok:1');
    f := f || prueba.revisar('new type and model',
        prueba.valor('admin_a', 'SELECT row(giro_negocio, modelo_negocio)::text FROM mis_negocios()'), '(barberia,servicio)');
    f := f || prueba.revisar('modules switched on, none off, other keys kept',
        (SELECT configuracion::text FROM tenants WHERE id = a),
        (v_doc || '{"modulos": {"menu": true, "agenda": true, "x_nuevo": 7, "membresias": true}}')::text);
    f := f || prueba.revisar('other business untouched',
        (SELECT giro_negocio FROM tenants WHERE id = b), 'barberia');
    UPDATE tenants SET configuracion = '{"modulos": "roto", "rfc": "X"}' WHERE id = a;
    PERFORM prueba.intentar('admin_a', format($q$SELECT cambiar_giro(%L, 'abarrotes')$q$, a));
    f := f || prueba.revisar('modules that were not an object',
        (SELECT configuracion::text FROM tenants WHERE id = a),
        '{"rfc": "X", "modulos": {"inventario": true, "venta_rapida": true}}');

    -- Deletion asks for a password sign-in of the last five minutes: an old one, one by an e-mailed
    -- code, a token without sign-in methods, or a crafted moment are refused; a cashier with a
    -- fresh password sign-in is still refused for the role.
    FOR k IN SELECT * FROM (VALUES
        ('admin_a',  'password', 301::numeric, 'P0001:Vuelve a escribir tu contraseña para eliminar el negocio.'),
        ('admin_a',  'otp',      0,            'P0001:Vuelve a escribir tu contraseña para eliminar el negocio.'),
        ('admin_a',  NULL,       0,            'P0001:Vuelve a escribir tu contraseña para eliminar el negocio.'),
        ('cajero_a', 'password', 0,            '42501')
        ) AS x (quien, metodo, hace, esperado)
    LOOP
        v_res := prueba.intentar(k.quien, format('SELECT eliminar_negocio(%L)', a), prueba.firmado(k.metodo, k.hace));
        IF v_res NOT LIKE k.esperado || '%' THEN
            f := f || format(E'deletion signed in by %s %s s ago as %s\n    expected %s, got %s',
                             coalesce(k.metodo, 'nothing'), k.hace, k.quien, k.esperado, v_res);
        END IF;
    END LOOP;
    FOR v_res IN SELECT * FROM (VALUES ('"ayer"'), ('null'), ('[1]')) AS x (crafted) LOOP
        v_res := prueba.intentar('admin_a', format('SELECT eliminar_negocio(%L)', a),
            jsonb_build_array(jsonb_build_object('method', 'password', 'timestamp', v_res::jsonb), 7, 'password'));
        IF v_res NOT LIKE 'P0001:%' THEN
            f := f || format('deletion with a crafted sign-in moment: %s', v_res);
        END IF;
    END LOOP;
    f := f || prueba.revisar('refused deletions keep the business',
        (SELECT (eliminado_en IS NULL)::text FROM tenants WHERE id = a), 'true');

    -- Deletion by the owner: gone from every list, rows kept, other business untouched.
    f := f || prueba.revisar('deletion', prueba.intentar('admin_a', format($q$SELECT eliminar_negocio(%L)$q$, a), prueba.firmado('password', 240)), 'ok:1');
    f := f || prueba.revisar('gone from the owner''s list',
        prueba.valor('admin_a', 'SELECT count(*) FROM mis_negocios()'), '0');
    f := f || prueba.revisar('gone for its cashier',
        prueba.valor('cajero_a', format('SELECT count(*) FROM productos WHERE tenant_id = %L', a)), '0');
    f := f || prueba.revisar('rows kept',
        (SELECT (count(*) > 0)::text FROM productos WHERE tenant_id = a), 'true');
    f := f || prueba.revisar('other business still listed',
        prueba.valor('admin_b', 'SELECT count(*) FROM mis_negocios()'), '1');
    f := f || prueba.revisar('a deleted business cannot be deleted or changed again',
        prueba.intentar('admin_a', format($q$SELECT cambiar_giro(%L, 'spa')$q$, a)), '42501:No tienes acceso a este negocio.');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'negocio: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
