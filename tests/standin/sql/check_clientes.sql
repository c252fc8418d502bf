-- Customers' credit: a sale on credit raises the balance; a payment on account lowers it, is counted
-- in the register's open shift, and is refused when it is not above zero, is more than the balance,
-- or names a customer or register of another business. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f    text[] := '{}';
    r    jsonb;
    k    record;
    a81  uuid := prueba.id('a', 81);
    abono constant text := 'SELECT abonar_cliente(%L, %s, %L)';
BEGIN
    r := prueba.vender('cajero_a', prueba.venta('a', prueba.id('a', 3001),
             jsonb_build_array(jsonb_build_object('producto_id', prueba.id('a', 31), 'cantidad', 5)),
             '[{"metodo": "credito", "monto": 100}]', jsonb_build_object('cliente_id', a81)));
    f := f || prueba.revisar('credit sale', r ->> 'total', '100');
    f := f || prueba.revisar('credit sale raises the balance',
                             (SELECT saldo_credito::text FROM clientes WHERE id = a81), '100');

    FOR k IN SELECT * FROM (VALUES
        ('zero',                'cajero_a', a81, '0',      NULL::uuid,          'P0001:El abono debe ser mayor a cero.'),
        ('negative',            'cajero_a', a81, '-5',     NULL,                'P0001:El abono debe ser mayor a cero.'),
        ('below a cent',        'cajero_a', a81, '0.004',  NULL,                'P0001:El abono debe ser mayor a cero.'),
        ('no amount',           'cajero_a', a81, 'NULL',   NULL,                'P0001:El abono debe ser mayor a cero.'),
        ('above the balance',   'cajero_a', a81, '100.01', NULL,                'P0001:El abono es mayor que lo que debe el cliente.'),
        ('unknown customer',    'cajero_a', prueba.id('a', 89), '10', NULL,     'P0001:El cliente no existe.'),
        ('another business',    'cajero_b', a81, '10',     NULL,                '42501:No tienes acceso a este negocio.'),
        ('register of another', 'cajero_a', a81, '10',     prueba.id('b', 21),  'P0001:La caja no es de este negocio.')
        ) AS x (caso, quien, cliente, monto, caja, esperado)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.intentar(k.quien, format(abono, k.cliente, k.monto, k.caja)), k.esperado);
    END LOOP;
    f := f || prueba.revisar('anon may not call it',
                             left(prueba.intentar(NULL, format(abono, a81, '10', NULL)), 5), '42501');
    f := f || prueba.revisar('refusals leave the balance',
                             (SELECT saldo_credito::text FROM clientes WHERE id = a81), '100');

    -- At register 1, whose shift is open: the cash is the shift's.
    f := f || prueba.revisar('payment at a register',
                             prueba.intentar('cajero_a', format(abono, a81, '40.5', prueba.id('a', 21))), 'ok:1');
    f := f || prueba.revisar('balance after the payment',
                             (SELECT saldo_credito::text FROM clientes WHERE id = a81), '59.5');
    f := f || prueba.revisar('payment recorded in the open shift',
                             (SELECT row(monto, turno_id = prueba.id('a', 131), usuario_id = prueba.u('cajero_a'))::text
                                FROM privado.abonos WHERE cliente_id = a81), '(40.5,t,t)');
    -- Without a register, the rest of the debt: cleared, and outside any shift.
    f := f || prueba.revisar('payment without a register',
                             prueba.intentar('gerente_a', format(abono, a81, '59.5', NULL)), 'ok:1');
    f := f || prueba.revisar('debt cleared', (SELECT saldo_credito::text FROM clientes WHERE id = a81), '0');
    f := f || prueba.revisar('no shift without a register',
                             (SELECT count(*)::text FROM privado.abonos WHERE cliente_id = a81 AND turno_id IS NULL), '1');
    f := f || prueba.revisar('nothing more is owed',
                             prueba.intentar('cajero_a', format(abono, a81, '1', NULL)),
                             'P0001:El abono es mayor que lo que debe el cliente.');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'clientes: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
