-- Customer functions: payments on account.
--
-- Who may change a customer's credit limit is kept by the column-protection trigger of clientes
-- (12_clientes_agenda.sql): only the master account or a manager, whichever way the write arrives.

-- A payment on account: lowers what the customer owes and records the cash in the open shift of
-- the register it was taken at (none when no register is given or the register has no open shift).
-- The amount is taken to the cent, must be above zero and no more than the balance. Not idempotent:
-- the program never repeats it by itself.
CREATE FUNCTION public.abonar_cliente(p_cliente_id uuid, p_monto numeric, p_caja_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid    uuid := privado.exigir_sesion();
    v_tenant uuid;
    v_saldo  numeric;
    v_monto  numeric;
    v_caja   uuid;
    v_turno  uuid;
BEGIN
    SELECT c.tenant_id INTO v_tenant FROM public.clientes c WHERE c.id = p_cliente_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El cliente no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_tenant, NULL);

    IF p_caja_id IS NOT NULL THEN
        SELECT c.id INTO v_caja FROM public.cajas c WHERE c.id = p_caja_id AND c.tenant_id = v_tenant;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La caja no es de este negocio.';
        END IF;
    END IF;

    PERFORM privado.exigir_finito(p_monto, 'El abono');
    v_monto := privado.r2(p_monto);
    IF v_monto IS NULL OR v_monto <= 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El abono debe ser mayor a cero.';
    END IF;
    -- Locked, so two payments at once cannot both pass the check against the same balance.
    SELECT c.saldo_credito INTO v_saldo FROM public.clientes c WHERE c.id = p_cliente_id FOR UPDATE;
    IF v_monto > v_saldo THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El abono es mayor que lo que debe el cliente.';
    END IF;

    IF v_caja IS NOT NULL THEN
        SELECT t.id INTO v_turno FROM public.turnos t WHERE t.caja_id = v_caja AND t.estado = 'abierto';
    END IF;

    UPDATE public.clientes SET saldo_credito = privado.r2(saldo_credito - v_monto) WHERE id = p_cliente_id;
    INSERT INTO privado.abonos (tenant_id, cliente_id, monto, caja_id, turno_id, usuario_id)
    VALUES (v_tenant, p_cliente_id, v_monto, v_caja, v_turno, v_uid);
END
$$;

-- Any member of the customer's business; the function checks that itself.
GRANT EXECUTE ON FUNCTION public.abonar_cliente(uuid, numeric, uuid) TO authenticated, service_role;
