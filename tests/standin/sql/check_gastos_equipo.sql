-- The business's expenses and its team are its managers' own: a cashier writes no expense and
-- deletes none, another business's owner changes neither expenses nor members, a monthly expense
-- changes from this month on only, and the owner's membership stays as it is. Needs fixture.sql.
-- Leaves no trace.

BEGIN;

DO $$
DECLARE
    f       text[] := '{}';
    k       record;
    renta   uuid := prueba.id('a', 121);
    v_mes   date := privado.mes_actual(prueba.id('a', 1));
    v_nuevo uuid;
BEGIN
    FOR k IN SELECT * FROM (VALUES
        ('A cashier inserts a monthly expense', 'cajero_a',
         format($q$INSERT INTO gastos_mensuales (tenant_id, concepto, monto) VALUES (%L, 'Luz', 300)$q$, prueba.id('a', 1)),
         '42501:new row violates row-level security policy for table "gastos_mensuales"'),
        ('A cashier inserts a daily expense', 'cajero_a',
         format($q$INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (%L, 'Gas', 300)$q$, prueba.id('a', 1)),
         '42501:new row violates row-level security policy for table "gastos_dia"'),
        ('A cashier inserts a supply purchase', 'cajero_a',
         format($q$INSERT INTO compras_insumos (tenant_id, concepto, monto) VALUES (%L, 'Bolsas', 30)$q$, prueba.id('a', 1)),
         '42501:new row violates row-level security policy for table "compras_insumos"'),
        ('B owner inserts an A daily expense', 'admin_b',
         format($q$INSERT INTO gastos_dia (tenant_id, nombre, monto) VALUES (%L, 'Gas', 300)$q$, prueba.id('a', 1)),
         '42501:new row violates row-level security policy for table "gastos_dia"'),
        ('A cashier deletes a daily expense', 'cajero_a',
         format('DELETE FROM gastos_dia WHERE id = %L', prueba.id('a', 122)), 'ok:0'),
        ('A cashier deletes a supply purchase', 'cajero_a',
         format('DELETE FROM compras_insumos WHERE id = %L', prueba.id('a', 123)), 'ok:0'),
        ('B owner deletes an A supply purchase', 'admin_b',
         format('DELETE FROM compras_insumos WHERE id = %L', prueba.id('a', 123)), 'ok:0'),
        ('A cashier updates a monthly expense', 'cajero_a',
         format('UPDATE gastos_mensuales SET monto = 1 WHERE id = %L', renta),
         '42501:permission denied for table gastos_mensuales'),
        ('A cashier changes a monthly expense', 'cajero_a',
         format($q$SELECT cambiar_gasto_mensual(%L, 'Renta', 1)$q$, renta), '42501:No tienes acceso a este negocio.'),
        ('B owner changes an A monthly expense', 'admin_b',
         format($q$SELECT cambiar_gasto_mensual(%L, 'Renta', 1)$q$, renta), '42501:No tienes acceso a este negocio.'),
        ('B owner removes an A monthly expense', 'admin_b',
         format('SELECT quitar_gasto_mensual(%L)', renta), '42501:No tienes acceso a este negocio.'),
        ('A manager changes with a blank concept', 'gerente_a',
         format($q$SELECT cambiar_gasto_mensual(%L, '  ', 1)$q$, renta), '22023:Escribe el concepto del gasto.'),
        ('A manager changes to zero', 'gerente_a',
         format($q$SELECT cambiar_gasto_mensual(%L, 'Renta', 0)$q$, renta), '22023:El monto debe ser mayor a cero.'),
        ('A cashier lists the A team', 'cajero_a',
         format('SELECT * FROM miembros(%L)', prueba.id('a', 1)), '42501:Solo el correo maestro administra el equipo.'),
        ('A manager lists the A team', 'gerente_a',
         format('SELECT * FROM miembros(%L)', prueba.id('a', 1)), '42501:Solo el correo maestro administra el equipo.'),
        ('B owner lists the A team', 'admin_b',
         format('SELECT * FROM miembros(%L)', prueba.id('a', 1)), '42501:Solo el correo maestro administra el equipo.'),
        ('B owner authorises into A', 'admin_b',
         format($q$SELECT agregar_miembro(%L, 'nadie@prueba.local', 'admin')$q$, prueba.id('a', 1)),
         '42501:Solo el correo maestro administra el equipo.'),
        ('A manager authorises into A', 'gerente_a',
         format($q$SELECT agregar_miembro(%L, 'nadie@prueba.local', 'cajero')$q$, prueba.id('a', 1)),
         '42501:Solo el correo maestro administra el equipo.'),
        ('B owner re-roles an A member', 'admin_b',
         format($q$UPDATE tenant_usuarios SET rol = 'admin' WHERE usuario_id = %L$q$, prueba.u('cajero_a')), 'ok:0'),
        ('B owner removes an A member', 'admin_b',
         format('DELETE FROM tenant_usuarios WHERE usuario_id = %L', prueba.u('cajero_a')), 'ok:0'),
        ('A owner authorises an unknown e-mail', 'admin_a',
         format($q$SELECT agregar_miembro(%L, 'nadie@otro.local', 'cajero')$q$, prueba.id('a', 1)),
         'P0001:No existe una cuenta con ese correo. Usa «Crear correo».'),
        ('A owner authorises with an unknown role', 'admin_a',
         format($q$SELECT agregar_miembro(%L, 'nadie@prueba.local', 'jefe')$q$, prueba.id('a', 1)),
         'P0001:Rol no válido.'),
        ('A owner demotes the owner by e-mail', 'admin_a',
         format($q$SELECT agregar_miembro(%L, 'Admin.A@prueba.local', 'cajero')$q$, prueba.id('a', 1)),
         'P0001:El titular solo se cambia desde la administración del SaaS.'),
        ('A owner demotes the owner', 'admin_a',
         format($q$UPDATE tenant_usuarios SET rol = 'cajero' WHERE usuario_id = %L$q$, prueba.u('admin_a')),
         'P0001:El titular solo se cambia desde la administración del SaaS.'),
        ('A owner removes the owner', 'admin_a',
         format('DELETE FROM tenant_usuarios WHERE usuario_id = %L', prueba.u('admin_a')),
         'P0001:El titular solo se cambia desde la administración del SaaS.'),
        ('A owner re-roles the owner', 'admin_a',
         format($q$UPDATE tenant_usuarios SET rol = 'admin' WHERE usuario_id = %L$q$, prueba.u('admin_a')), 'ok:1')
        ) AS x (caso, cuenta, sentencia, esperado)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.intentar(k.cuenta, k.sentencia), k.esperado);
    END LOOP;
    f := f || prueba.revisar('A expenses untouched',
        (SELECT row((SELECT count(*) FROM gastos_mensuales WHERE tenant_id = prueba.id('a', 1)),
                    (SELECT monto FROM gastos_mensuales WHERE id = renta),
                    (SELECT count(*) FROM gastos_dia WHERE tenant_id = prueba.id('a', 1)),
                    (SELECT count(*) FROM compras_insumos WHERE tenant_id = prueba.id('a', 1)))::text),
        '(1,5000,1,1)');
    f := f || prueba.revisar('A team untouched',
        (SELECT string_agg(rol, ',' ORDER BY usuario_id) FROM tenant_usuarios WHERE tenant_id = prueba.id('a', 1)),
        'admin,gerente,cajero,proveedor_servicio,cajero');

    -- An older version is closed at the end of last month and a new one starts this month.
    f := f || prueba.revisar('A manager changes the rent',
        prueba.intentar('gerente_a', format($q$SELECT cambiar_gasto_mensual(%L, ' Renta local ', 5500.005)$q$, renta)),
        'ok:1');
    SELECT id INTO v_nuevo FROM gastos_mensuales WHERE grupo = (SELECT grupo FROM gastos_mensuales WHERE id = renta)
                                                   AND hasta IS NULL;
    f := f || prueba.revisar('the group after the change',
        (SELECT string_agg(row(concepto, monto, desde = v_mes, hasta = v_mes - 1)::text, ';' ORDER BY desde)
           FROM gastos_mensuales WHERE grupo = (SELECT grupo FROM gastos_mensuales WHERE id = renta)),
        '(Renta,5000,f,t);("Renta local",5500.01,t,)');
    f := f || prueba.revisar('the replaced version is refused',
        prueba.intentar('admin_a', format($q$SELECT cambiar_gasto_mensual(%L, 'Renta', 1)$q$, renta)),
        'P0001:Ese gasto ya no está vigente.');
    -- A version of this month is changed in place.
    f := f || prueba.revisar('A owner changes it again',
        prueba.intentar('admin_a', format($q$SELECT cambiar_gasto_mensual(%L, 'Renta', 6000)$q$, v_nuevo)), 'ok:1');
    f := f || prueba.revisar('still two versions, one current',
        (SELECT row(count(*), count(*) FILTER (WHERE hasta IS NULL),
                    max(monto) FILTER (WHERE hasta IS NULL))::text
           FROM gastos_mensuales WHERE grupo = (SELECT grupo FROM gastos_mensuales WHERE id = renta)),
        '(2,1,6000)');
    -- Removing keeps this month.
    f := f || prueba.revisar('A manager removes it',
        prueba.intentar('gerente_a', format('SELECT quitar_gasto_mensual(%L)', v_nuevo)), 'ok:1');
    f := f || prueba.revisar('removed at the end of this month',
        (SELECT row(hasta = (v_mes + interval '1 month')::date - 1)::text FROM gastos_mensuales WHERE id = v_nuevo),
        '(t)');
    f := f || prueba.revisar('removing twice is refused',
        prueba.intentar('gerente_a', format('SELECT quitar_gasto_mensual(%L)', v_nuevo)),
        'P0001:Ese gasto ya no está vigente.');

    -- Members: the owner first, e-mails matched without regard to case or blanks.
    f := f || prueba.revisar('A owner lists the team',
        prueba.valor('admin_a', format($q$SELECT string_agg(email || ':' || rol || ':' || titular, ',')
                                         FROM miembros(%L)$q$, prueba.id('a', 1))),
        'admin.a@prueba.local:admin:true,cajero.a@prueba.local:cajero:false,debil@prueba.local:cajero:false,'
        'gerente.a@prueba.local:gerente:false,proveedor.a@prueba.local:proveedor_servicio:false');
    f := f || prueba.revisar('A owner authorises an account as typed',
        prueba.intentar('admin_a', format($q$SELECT agregar_miembro(%L, ' Nadie@Prueba.LOCAL ', 'cajero')$q$,
                                          prueba.id('a', 1))), 'ok:1');
    f := f || prueba.revisar('A owner re-roles it',
        prueba.intentar('admin_a', format($q$SELECT agregar_miembro(%L, 'nadie@prueba.local', 'gerente')$q$,
                                          prueba.id('a', 1))), 'ok:1');
    f := f || prueba.revisar('the authorised account',
        (SELECT string_agg(row(rol, titular)::text, ',') FROM tenant_usuarios
          WHERE tenant_id = prueba.id('a', 1) AND usuario_id = prueba.u('sin_negocio')), '(gerente,f)');


    -- With the owner moved aside by the operator, the one master account left stays one.
    f := f || prueba.revisar('A owner promotes the manager',
        prueba.intentar('admin_a', format($q$SELECT agregar_miembro(%L, 'gerente.a@prueba.local', 'admin')$q$,
                                          prueba.id('a', 1))), 'ok:1');
    f := f || prueba.revisar('the operator demotes the owner',
        prueba.intentar('operador', format($q$UPDATE tenant_usuarios SET rol = 'gerente'
                                              WHERE tenant_id = %L AND usuario_id = %L$q$,
                                           prueba.id('a', 1), prueba.u('admin_a'))), 'ok:1');
    FOR k IN SELECT * FROM (VALUES
        ('the last master account demotes itself',
         format($q$SELECT agregar_miembro(%L, 'gerente.a@prueba.local', 'cajero')$q$, prueba.id('a', 1))),
        ('the last master account removes itself',
         format('DELETE FROM tenant_usuarios WHERE tenant_id = %L AND usuario_id = %L',
                prueba.id('a', 1), prueba.u('gerente_a')))
        ) AS x (caso, sentencia)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.intentar('gerente_a', k.sentencia),
                                 'P0001:El negocio necesita al menos un correo maestro.');
    END LOOP;

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'gastos y equipo: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
