-- Cash shifts are the business's own: a cashier of another business can neither open, close nor
-- cancel anything of it, and its shift stays as it was; the business's own cashier closes it, and
-- only its managers cancel sales. Needs fixture.sql. Leaves no trace.

BEGIN;

DO $$
DECLARE
    f        text[] := '{}';
    k        record;
    a_turno  uuid := prueba.id('a', 131);
BEGIN
    FOR k IN SELECT * FROM (VALUES
        ('B cashier closes the A shift', 'cajero_b', format('SELECT cerrar_turno(%L, 0)', a_turno),
         '42501:No tienes acceso a este negocio.'),
        ('B owner closes the A shift',   'admin_b',  format('SELECT cerrar_turno(%L, 0)', a_turno),
         '42501:No tienes acceso a este negocio.'),
        ('B cashier opens an A register', 'cajero_b', format('SELECT abrir_turno(%L, 0)', prueba.id('a', 21)),
         '42501:No tienes acceso a este negocio.'),
        ('B cashier cancels an A sale',  'cajero_b', format($q$SELECT cancelar_venta(%L, 'x')$q$, prueba.id('a', 141)),
         '42501:No tienes acceso a este negocio.'),
        ('A cashier cancels an A sale',  'cajero_a', format($q$SELECT cancelar_venta(%L, 'x')$q$, prueba.id('a', 141)),
         '42501:Solo el correo maestro o el gerente cancelan ventas.')
        ) AS x (caso, cuenta, sentencia, esperado)
    LOOP
        f := f || prueba.revisar(k.caso, prueba.intentar(k.cuenta, k.sentencia), k.esperado);
    END LOOP;
    f := f || prueba.revisar('the A shift is untouched',
        (SELECT row(estado, cerrado_en IS NULL, efectivo_contado IS NULL)::text FROM turnos WHERE id = a_turno),
        '(abierto,t,t)');
    f := f || prueba.revisar('the A sale is untouched',
        (SELECT estado FROM ventas WHERE id = prueba.id('a', 141)), 'completada');

    f := f || prueba.revisar('A cashier closes the A shift',
        prueba.intentar('cajero_a', format('SELECT cerrar_turno(%L, 500)', a_turno)), 'ok:1');
    f := f || prueba.revisar('now closed', (SELECT estado FROM turnos WHERE id = a_turno), 'cerrado');

    f := array_remove(f, NULL);
    IF cardinality(f) > 0 THEN
        RAISE EXCEPTION E'turnos: % failure(s):\n%', cardinality(f), array_to_string(f, E'\n');
    END IF;
END
$$;

ROLLBACK;
