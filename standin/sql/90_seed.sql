-- Business types with the modules a new business of that type starts with.

INSERT INTO public.giros (codigo, nombre, modelo_negocio, activo, modulos)
SELECT g.codigo, g.nombre, g.modelo, true,
       jsonb_build_object(
           'menu',             'menu' = ANY (g.encendidos),
           'venta_rapida',     'venta_rapida' = ANY (g.encendidos),
           'inventario',       'inventario' = ANY (g.encendidos),
           'credito_clientes', 'credito_clientes' = ANY (g.encendidos),
           'agenda',           'agenda' = ANY (g.encendidos),
           'membresias',       'membresias' = ANY (g.encendidos))
  FROM (VALUES
        ('abarrotes',      'Abarrotes',         'producto', ARRAY['inventario', 'venta_rapida']),
        ('papeleria',      'Papelería',         'producto', ARRAY['inventario', 'venta_rapida']),
        ('farmacia',       'Farmacia',          'producto', ARRAY['inventario', 'venta_rapida']),
        ('comida_rapida',  'Comida rápida',     'producto', ARRAY['menu', 'venta_rapida']),
        ('barberia',       'Barbería',          'servicio', ARRAY['agenda', 'membresias']),
        ('spa',            'Spa',               'servicio', ARRAY['agenda', 'membresias']),
        ('gimnasio',       'Gimnasio',          'servicio', ARRAY['membresias', 'agenda']),
        ('autolavado',     'Autolavado',        'servicio', ARRAY['agenda', 'venta_rapida']),
        ('consultorio',    'Consultorio',       'servicio', ARRAY['agenda']),
        ('escuela_manejo', 'Escuela de manejo', 'servicio', ARRAY['agenda', 'membresias']),
        ('alberca',        'Alberca',           'servicio', ARRAY['membresias', 'agenda'])
       ) AS g (codigo, nombre, modelo, encendidos)
ON CONFLICT (codigo) DO UPDATE
    SET nombre = excluded.nombre, modelo_negocio = excluded.modelo_negocio, modulos = excluded.modulos;
