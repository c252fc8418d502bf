-- Demo account for local runs (./dev run): demo@vendalia.local with a small grocery store.
-- The password comes from the setting the scripts pass as the psql variable demo_password (see
-- standin/scripts/pg.sh); it is stored only as its bcrypt hash, made here.

INSERT INTO auth.users (id, email, encrypted_password, raw_user_meta_data, email_confirmed_at)
VALUES ('d0000000-0000-4000-8000-000000000001', 'demo@vendalia.local',
        crypt(:'demo_password', gen_salt('bf', 8)), '{"nombre": "Demo"}', now())
ON CONFLICT DO NOTHING;

-- The business, as crear_tenant makes one: owner membership, branch "Principal", register "Caja 1".
INSERT INTO public.tenants (id, nombre, giro_negocio, configuracion, titular_id)
SELECT 'd0000000-0000-4000-8000-0000000000a1', 'Abarrotes Demo', 'abarrotes',
       jsonb_build_object('modulos', g.modulos), 'd0000000-0000-4000-8000-000000000001'
  FROM public.giros g WHERE g.codigo = 'abarrotes'
ON CONFLICT DO NOTHING;

INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular)
VALUES ('d0000000-0000-4000-8000-0000000000a1', 'd0000000-0000-4000-8000-000000000001', 'admin', true)
ON CONFLICT DO NOTHING;

INSERT INTO public.sucursales (id, tenant_id, nombre)
VALUES ('d0000000-0000-4000-8000-0000000000b1', 'd0000000-0000-4000-8000-0000000000a1', 'Principal')
ON CONFLICT DO NOTHING;

INSERT INTO public.cajas (id, tenant_id, sucursal_id, nombre)
VALUES ('d0000000-0000-4000-8000-0000000000c1', 'd0000000-0000-4000-8000-0000000000a1',
        'd0000000-0000-4000-8000-0000000000b1', 'Caja 1')
ON CONFLICT DO NOTHING;

INSERT INTO public.categorias (tenant_id, nombre)
SELECT 'd0000000-0000-4000-8000-0000000000a1', c
  FROM unnest(ARRAY['Abarrotes', 'Bebidas', 'Botanas', 'Lácteos', 'Limpieza', 'Salchichonería']) AS c
ON CONFLICT DO NOTHING;

-- Products: (id suffix, name, barcode, category, unit, price, cost, minimum, stock or NULL, stocked)
INSERT INTO public.productos (id, tenant_id, nombre, codigo_barras, categoria, unidad, precio, costo,
                              existencia_minima, inventariable)
SELECT ('d0000000-0000-4000-8000-0000000001' || p.sufijo)::uuid, 'd0000000-0000-4000-8000-0000000000a1',
       p.nombre, p.codigo, p.categoria, p.unidad, p.precio, p.costo, p.minimo, p.inventariable
  FROM (VALUES
        ('01', 'Refresco de cola 600 ml', '7500000000011', 'Bebidas',        'pieza', 18,  12.5, 12,   true),
        ('02', 'Agua natural 1 L',        '7500000000028', 'Bebidas',        'pieza', 12,  7,    12,   true),
        ('03', 'Leche entera 1 L',        '7500000000035', 'Lácteos',        'pieza', 26,  21,   6,    true),
        ('04', 'Yogur bebible de fresa',  '7500000000042', 'Lácteos',        'pieza', 14,  9.8,  6,    true),
        ('05', 'Queso fresco',            NULL,            'Lácteos',        'kg',    160, 118,  1,    true),
        ('06', 'Jamón de pavo',           NULL,            'Salchichonería', 'kg',    140, 98,   1,    true),
        ('07', 'Huevo blanco',            NULL,            'Abarrotes',      'kg',    48,  39,   5,    true),
        ('08', 'Frijol negro a granel',   NULL,            'Abarrotes',      'kg',    38,  27,   5,    true),
        ('09', 'Tortilla de maíz',        NULL,            'Abarrotes',      'kg',    24,  17,   0,    false),
        ('10', 'Arroz 1 kg',              '7500000000059', 'Abarrotes',      'pieza', 32,  24,   6,    true),
        ('11', 'Aceite vegetal 1 L',      '7500000000066', 'Abarrotes',      'pieza', 45,  36,   4,    true),
        ('12', 'Azúcar estándar 1 kg',    '7500000000073', 'Abarrotes',      'pieza', 34,  26,   6,    true),
        ('13', 'Pan de caja grande',      '7500000000080', 'Abarrotes',      'pieza', 52,  41,   3,    true),
        ('14', 'Papas fritas 45 g',       '7500000000097', 'Botanas',        'pieza', 19,  13,   10,   true),
        ('15', 'Jabón de barra',          '7500000000103', 'Limpieza',       'pieza', 22,  15.5, 5,    true),
        ('16', 'Bolsa de hielo 5 kg',     NULL,            'Bebidas',        'pieza', 35,  20,   NULL, false)
       ) AS p (sufijo, nombre, codigo, categoria, unidad, precio, costo, minimo, inventariable)
ON CONFLICT DO NOTHING;

INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia)
SELECT ('d0000000-0000-4000-8000-0000000001' || s.sufijo)::uuid, 'd0000000-0000-4000-8000-0000000000b1',
       'd0000000-0000-4000-8000-0000000000a1', s.existencia
  FROM (VALUES ('01', 48), ('02', 36), ('03', 24), ('04', 20), ('05', 4.25), ('06', 3.8), ('07', 15.5),
               ('08', 25), ('10', 20), ('11', 12), ('12', 18), ('13', 10), ('14', 30), ('15', 2)
       ) AS s (sufijo, existencia)
ON CONFLICT DO NOTHING;

INSERT INTO public.servicios (id, tenant_id, nombre, categoria, precio, atributos)
VALUES ('d0000000-0000-4000-8000-000000000201', 'd0000000-0000-4000-8000-0000000000a1',
        'Recarga de tiempo aire', 'Servicios', 0, '{"en_caja": true, "precio_editable": true}'),
       ('d0000000-0000-4000-8000-000000000202', 'd0000000-0000-4000-8000-0000000000a1',
        'Pago de servicios', 'Servicios', 10, '{"en_caja": true}'),
       ('d0000000-0000-4000-8000-000000000203', 'd0000000-0000-4000-8000-0000000000a1',
        'Envío a domicilio', 'Servicios', 25, '{"en_caja": true}')
ON CONFLICT DO NOTHING;

INSERT INTO public.clientes (id, tenant_id, nombre, telefono, limite_credito)
VALUES ('d0000000-0000-4000-8000-000000000301', 'd0000000-0000-4000-8000-0000000000a1',
        'Rosa Martínez', '5512345678', 1000),
       ('d0000000-0000-4000-8000-000000000302', 'd0000000-0000-4000-8000-0000000000a1',
        'Jorge Hernández', '5587654321', 0)
ON CONFLICT DO NOTHING;

INSERT INTO public.promociones (id, tenant_id, nombre, tipo, valor, n, m, escalones, aplica, objetivos,
                                fecha_inicio, fecha_fin)
VALUES ('d0000000-0000-4000-8000-000000000401', 'd0000000-0000-4000-8000-0000000000a1',
        '10% en lácteos', 'porcentaje', 10, NULL, NULL, '[]', 'categoria', ARRAY['Lácteos'],
        current_date - 1, current_date + 365),
       ('d0000000-0000-4000-8000-000000000402', 'd0000000-0000-4000-8000-0000000000a1',
        'Papas 3x2', 'nxm', NULL, 3, 2, '[]', 'producto', ARRAY['d0000000-0000-4000-8000-000000000114'],
        current_date - 1, current_date + 365),
       ('d0000000-0000-4000-8000-000000000403', 'd0000000-0000-4000-8000-0000000000a1',
        'Refresco por mayoreo', 'mayoreo', NULL, NULL, NULL,
        '[{"desde": 6, "precio": 16}, {"desde": 12, "precio": 15}]', 'producto',
        ARRAY['d0000000-0000-4000-8000-000000000101'], current_date - 1, current_date + 365)
ON CONFLICT DO NOTHING;

-- The demo business's public booking page (./dev run prints its launch address): the page and the
-- appointment book switched on, two services with a duration and the counter's weekly hours.
UPDATE public.tenants t
   SET configuracion = t.configuracion
       || jsonb_build_object('modulos', coalesce(t.configuracion -> 'modulos', '{}'::jsonb) || '{"agenda": true}'::jsonb,
                             'portal', '{"activo": true}'::jsonb)
 WHERE t.id = 'd0000000-0000-4000-8000-0000000000a1';
-- Seed data, not a change anyone made: it stays out of the business's audit log.
DELETE FROM public.auditoria
 WHERE tenant_id = 'd0000000-0000-4000-8000-0000000000a1' AND tabla = 'tenants' AND operacion = 'cambio';

INSERT INTO public.servicios (id, tenant_id, nombre, categoria, duracion_minutos, precio, atributos)
VALUES ('d0000000-0000-4000-8000-000000000251', 'd0000000-0000-4000-8000-0000000000a1',
        'Pedido para recoger', 'Pedidos', 30, 0, '{"en_caja": false}'),
       ('d0000000-0000-4000-8000-000000000252', 'd0000000-0000-4000-8000-0000000000a1',
        'Armado de despensa', 'Pedidos', 60, 50, '{"en_caja": false}')
ON CONFLICT DO NOTHING;

INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre)
VALUES ('d0000000-0000-4000-8000-000000000261', 'd0000000-0000-4000-8000-0000000000a1',
        'd0000000-0000-4000-8000-0000000000b1', 'Mostrador')
ON CONFLICT DO NOTHING;

-- Monday to Saturday 09:00-19:00, Sunday 10:00-14:00.
INSERT INTO public.disponibilidad_recurso (id, tenant_id, recurso_id, dia_semana, hora_inicio, hora_fin)
SELECT ('d0000000-0000-4000-8000-00000000027' || d)::uuid, 'd0000000-0000-4000-8000-0000000000a1',
       'd0000000-0000-4000-8000-000000000261', d,
       CASE WHEN d = 0 THEN time '10:00' ELSE time '09:00' END,
       CASE WHEN d = 0 THEN time '14:00' ELSE time '19:00' END
  FROM generate_series(0, 6) AS d
ON CONFLICT DO NOTHING;

-- The service operator of local runs: operador@vendalia.local with the demo password and no
-- business of its own; it opens the console ("Administración del SaaS") from "Mis negocios".
INSERT INTO auth.users (id, email, encrypted_password, raw_user_meta_data, email_confirmed_at)
VALUES ('d0000000-0000-4000-8000-000000000002', 'operador@vendalia.local',
        crypt(:'demo_password', gen_salt('bf', 8)), '{"nombre": "Operación"}', now())
ON CONFLICT DO NOTHING;
INSERT INTO privado.operadores_saas (usuario_id)
VALUES ('d0000000-0000-4000-8000-000000000002')
ON CONFLICT DO NOTHING;

-- For `./dev run` only (the scripts set demo_second_business there; the tests' template keeps the
-- demo account with its one store): a second business of the demo account, a stationery shop,
-- with sales and expenses of this month and the months before it, so the businesses screen's money
-- panels have something to compare.
\if :{?demo_second_business}
INSERT INTO public.tenants (id, nombre, giro_negocio, configuracion, titular_id)
SELECT 'd0000000-0000-4000-8000-0000000000a2', 'Papelería Demo', 'papeleria',
       jsonb_build_object('modulos', g.modulos), 'd0000000-0000-4000-8000-000000000001'
  FROM public.giros g WHERE g.codigo = 'papeleria'
ON CONFLICT DO NOTHING;

INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular)
VALUES ('d0000000-0000-4000-8000-0000000000a2', 'd0000000-0000-4000-8000-000000000001', 'admin', true)
ON CONFLICT DO NOTHING;

INSERT INTO public.sucursales (id, tenant_id, nombre)
VALUES ('d0000000-0000-4000-8000-0000000000b2', 'd0000000-0000-4000-8000-0000000000a2', 'Principal')
ON CONFLICT DO NOTHING;

INSERT INTO public.cajas (id, tenant_id, sucursal_id, nombre)
VALUES ('d0000000-0000-4000-8000-0000000000c2', 'd0000000-0000-4000-8000-0000000000a2',
        'd0000000-0000-4000-8000-0000000000b2', 'Caja 1')
ON CONFLICT DO NOTHING;

-- Sales of the last 120 days, a few a day, in both businesses; made once (the fixed ids of the
-- stores' first sale mark them as made).
INSERT INTO public.ventas (id, tenant_id, sucursal_id, caja_id, usuario_id, origen, creado_en, subtotal,
                           descuento, total, pagado)
SELECT CASE WHEN d = 0 AND k = 0 THEN ('d0000000-0000-4000-8000-0000000005' || n.sufijo)::uuid
            ELSE gen_random_uuid() END,
       n.tenant, n.sucursal, n.caja, 'd0000000-0000-4000-8000-000000000001', 'online',
       now() - d * interval '1 day' - k * interval '3 hours', n.base + (d * 7 + k * 13) % 90, 0,
       n.base + (d * 7 + k * 13) % 90, n.base + (d * 7 + k * 13) % 90
  FROM (VALUES ('a1', 'd0000000-0000-4000-8000-0000000000a1'::uuid, 'd0000000-0000-4000-8000-0000000000b1'::uuid,
                'd0000000-0000-4000-8000-0000000000c1'::uuid, 60, 4),
               ('a2', 'd0000000-0000-4000-8000-0000000000a2'::uuid, 'd0000000-0000-4000-8000-0000000000b2'::uuid,
                'd0000000-0000-4000-8000-0000000000c2'::uuid, 25, 2)
       ) AS n (sufijo, tenant, sucursal, caja, base, por_dia)
 CROSS JOIN generate_series(0, 119) AS d
 CROSS JOIN LATERAL generate_series(0, n.por_dia - 1) AS k
 WHERE NOT EXISTS (SELECT 1 FROM public.ventas v
                    WHERE v.id = ('d0000000-0000-4000-8000-0000000005' || n.sufijo)::uuid);

INSERT INTO public.gastos_mensuales (id, tenant_id, concepto, monto, desde)
VALUES ('d0000000-0000-4000-8000-000000000601', 'd0000000-0000-4000-8000-0000000000a1', 'Renta', 6500,
        (date_trunc('month', now()) - interval '3 months')::date),
       ('d0000000-0000-4000-8000-000000000602', 'd0000000-0000-4000-8000-0000000000a2', 'Renta', 3800,
        (date_trunc('month', now()) - interval '3 months')::date)
ON CONFLICT DO NOTHING;

INSERT INTO public.gastos_dia (id, tenant_id, nombre, monto, creado_en)
VALUES ('d0000000-0000-4000-8000-000000000611', 'd0000000-0000-4000-8000-0000000000a1', 'Garrafón de agua', 45,
        now() - interval '2 days'),
       ('d0000000-0000-4000-8000-000000000612', 'd0000000-0000-4000-8000-0000000000a2', 'Papel para impresora', 380,
        now() - interval '5 days')
ON CONFLICT DO NOTHING;

INSERT INTO public.compras_insumos (id, tenant_id, concepto, monto, creado_en)
VALUES ('d0000000-0000-4000-8000-000000000621', 'd0000000-0000-4000-8000-0000000000a1', 'Gas LP', 480,
        now() - interval '40 days'),
       ('d0000000-0000-4000-8000-000000000622', 'd0000000-0000-4000-8000-0000000000a2', 'Cartuchos de tinta', 1250,
        now() - interval '10 days')
ON CONFLICT DO NOTHING;
\endif
