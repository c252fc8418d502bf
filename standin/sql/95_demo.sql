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

-- The service operator of local runs: operador@vendalia.local with the demo password and no
-- business of its own; it opens the console ("Administración del SaaS") from "Mis negocios".
INSERT INTO auth.users (id, email, encrypted_password, raw_user_meta_data, email_confirmed_at)
VALUES ('d0000000-0000-4000-8000-000000000002', 'operador@vendalia.local',
        crypt(:'demo_password', gen_salt('bf', 8)), '{"nombre": "Operación"}', now())
ON CONFLICT DO NOTHING;
INSERT INTO privado.operadores_saas (usuario_id)
VALUES ('d0000000-0000-4000-8000-000000000002')
ON CONFLICT DO NOTHING;
