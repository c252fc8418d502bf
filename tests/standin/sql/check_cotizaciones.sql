-- Quotations: a save computes the totals and numbers the lines; a second save with the returned id
-- keeps id, folio and creation time and replaces the lines; only a manager of the business saves,
-- and never another business's quotation, customer or catalog item; reactivation and the job that
-- deletes quotations a week after they expired follow the stand-in's clock. Needs fixture.sql.
-- Leaves no trace.

BEGIN;

DO $$
DECLARE
    f       text[] := '{}';
    k       record;
    id1     uuid;
    again   text;
    ta      uuid := prueba.id('a', 1);
    datos   jsonb := jsonb_build_object('sucursal_id', prueba.id('a', 11), 'cliente_id', prueba.id('a', 81),
                                        'cliente_nombre', 'Ana', 'cliente_rfc', 'xaxx010101000', 'emisor_rfc', '',
                                        'con_iva', true, 'moneda', 'MXN', 'tipo_cambio', 1, 'condiciones', '');
    lineas  jsonb := jsonb_build_array(
        jsonb_build_object('producto_id', prueba.id('a', 31), 'descripcion', 'Refresco', 'nota', '', 'cantidad', 2,
                           'precio_lista', 20, 'precio_unitario', 500, 'descuento', 50),
        jsonb_build_object('descripcion', 'Instalación', 'nota', 'En sitio', 'cantidad', 1, 'precio_unitario', 0,
                           'descuento', 0));
    guardar constant text := 'SELECT guardar_cotizacion(%L, %L, %L, %L)';
BEGIN
    id1 := prueba.valor('gerente_a', format(guardar, ta, NULL, datos, lineas))::uuid;
    f := f || prueba.revisar('new quotation: folio after the fixture''s, totals with IVA',
                             (SELECT row(folio, subtotal, descuento, iva, total, cliente_rfc, emisor_rfc IS NULL,
                                         dias_vigencia)::text FROM cotizaciones WHERE id = id1),
                             '(2,1000,50,152,1102,xaxx010101000,t,30)');
    f := f || prueba.revisar('lines in order, an empty note stored as none',
                             (SELECT string_agg(orden || ':' || descripcion || ':' || coalesce(nota, '-'), ',' ORDER BY orden)
                                FROM cotizacion_detalle WHERE cotizacion_id = id1),
                             '1:Refresco:-,2:Instalación:En sitio');
    f := f || prueba.revisar('expiry at local midnight 30 days after the creation day',
                             (SELECT (vence_en = ((((creado_en AT TIME ZONE 'America/Mexico_City')::date + 30)::timestamp)
                                                  AT TIME ZONE 'America/Mexico_City'))::text FROM cotizaciones WHERE id = id1),
                             'true');

    -- The second save reuses the id and replaces the lines.
    again := prueba.valor('admin_a', format(guardar, ta, id1, datos || '{"con_iva": false}',
                                            jsonb_build_array(lineas -> 1)));
    f := f || prueba.revisar('second save answers the same id', again, id1::text);
    f := f || prueba.revisar('second save keeps the folio, replaces lines and totals',
                             (SELECT row(folio, total, (SELECT count(*) FROM cotizacion_detalle d WHERE d.cotizacion_id = id1))::text
                                FROM cotizaciones WHERE id = id1), '(2,0,1)');
    f := f || prueba.revisar('still one quotation more than the fixture',
                             (SELECT count(*)::text FROM cotizaciones WHERE tenant_id = ta), '2');

    FOR k IN SELECT * FROM (VALUES
        ('a cashier',                    'cajero_a', ta,              NULL::uuid, datos, lineas,
         '42501:Solo el correo maestro o el gerente guardan cotizaciones.'),
        ('into another business',        'admin_a',  prueba.id('b', 1), NULL,   datos, lineas,
         '42501:No tienes acceso a este negocio.'),
        ('over another business''s row', 'admin_b',  prueba.id('b', 1), id1,    datos, lineas,
         'P0001:La cotización no existe.'),
        ('another business''s customer', 'admin_b',  prueba.id('b', 1), NULL,
         datos || jsonb_build_object('sucursal_id', prueba.id('b', 11)), lineas, 'P0001:El cliente no es de este negocio.'),
        ('another business''s product',  'admin_b',  prueba.id('b', 1), NULL,
         datos || jsonb_build_object('sucursal_id', prueba.id('b', 11), 'cliente_id', NULL), lineas,
         'P0001:El producto no es de este negocio.'),
        ('no customer name',             'admin_a',  ta,              NULL,   datos || '{"cliente_nombre": "  "}', lineas,
         'P0001:Escribe el nombre del cliente.'),
        ('no lines',                     'admin_a',  ta,              NULL,   datos, '[]'::jsonb,
         'P0001:Agrega al menos un producto o servicio.'),
        ('a foreign currency without a rate', 'admin_a', ta,          NULL,
         datos || '{"moneda": "USD", "tipo_cambio": 0}', lineas, 'P0001:Escribe el tipo de cambio del día.'),
        ('a discount above the line',    'admin_a',  ta,              NULL,   datos,
         jsonb_build_array(lineas -> 0 || '{"descuento": 1000.01}'), 'P0001:Revisa el descuento de "Refresco".')
        ) AS x (caso, quien, negocio, cot, d, l, esperado)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.valor(k.quien, format(guardar, k.negocio, k.cot, k.d, k.l)), k.esperado);
    END LOOP;
    f := f || prueba.revisar('refusals wrote nothing', (SELECT count(*)::text FROM cotizaciones), '3');

    -- Expiry, reactivation and the periodic job, on the stand-in's clock.
    PERFORM privado.fijar_desfase_reloj('31 days');
    f := f || prueba.revisar('an expired quotation is not saved',
                             prueba.valor('admin_a', format(guardar, ta, id1, datos, lineas)),
                             'P0001:La cotización venció; reactívala para editarla.');
    f := f || prueba.revisar('a cashier does not reactivate',
                             prueba.intentar('cajero_a', format('SELECT reactivar_cotizacion(%L)', id1)),
                             '42501:Solo el correo maestro o el gerente reactivan cotizaciones.');
    f := f || prueba.revisar('a manager reactivates',
                             prueba.intentar('gerente_a', format('SELECT reactivar_cotizacion(%L)', id1)), 'ok:1');
    f := f || prueba.revisar('valid for 30 days from the clock',
                             (SELECT (vence_en >= privado.ahora() + interval '30 days' - interval '1 minute')::text
                                FROM cotizaciones WHERE id = id1), 'true');
    f := f || prueba.revisar('saving after a reactivation keeps it valid',
                             prueba.valor('admin_a', format(guardar, ta, id1, datos, lineas)), id1::text);
    PERFORM privado.fijar_desfase_reloj('0');

    -- One expired 8 days ago goes, one expired 6 days ago and a charged one stay.
    UPDATE cotizaciones SET creado_en = now() - interval '40 days', dias_vigencia = 32 WHERE id = prueba.id('a', 111);
    UPDATE cotizaciones SET creado_en = now() - interval '40 days', dias_vigencia = 34, reactivada_hasta = NULL
    WHERE id = id1;
    UPDATE cotizaciones SET creado_en = now() - interval '100 days', dias_vigencia = 30, cobrada_en = now() - interval '80 days'
    WHERE id = prueba.id('b', 111);
    PERFORM privado.correr_trabajos();
    f := f || prueba.revisar('the job deletes only the one expired over 7 days ago, with its lines',
                             (SELECT string_agg(id::text, ',' ORDER BY id) FROM cotizaciones), 
                             (SELECT string_agg(x::text, ',' ORDER BY x) FROM unnest(ARRAY[id1, prueba.id('b', 111)]) x));
    f := f || prueba.revisar('its lines went with it',
                             (SELECT count(*)::text FROM cotizacion_detalle WHERE cotizacion_id = prueba.id('a', 111)), '0');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'cotizaciones: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
