-- Catalog functions: stock purchases and adjustments.

CREATE FUNCTION public.ajustar_inventario(p_producto_id uuid, p_sucursal_id uuid, p_cantidad numeric, p_tipo text,
                                          p_nota text, p_costo_unitario numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid        uuid := privado.exigir_sesion();
    v_producto   record;
    v_config     jsonb;
    v_costo      numeric := p_costo_unitario;
    v_existencia numeric;
BEGIN
    SELECT pr.tenant_id, pr.inventariable INTO v_producto FROM public.productos pr WHERE pr.id = p_producto_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El producto no existe.';
    END IF;
    PERFORM privado.exigir_rol(v_producto.tenant_id, ARRAY['admin', 'gerente'],
                               'Solo el correo maestro o el gerente ajustan el inventario.');
    IF NOT EXISTS (SELECT 1 FROM public.sucursales s WHERE s.id = p_sucursal_id AND s.tenant_id = v_producto.tenant_id) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La sucursal no es de este negocio.';
    END IF;
    IF p_tipo IS NULL OR p_tipo NOT IN ('compra', 'ajuste') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Tipo de movimiento no válido.';
    END IF;
    IF NOT v_producto.inventariable THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este producto no lleva inventario.';
    END IF;
    PERFORM privado.exigir_finito(p_cantidad, 'La cantidad');
    PERFORM privado.exigir_finito(p_costo_unitario, 'El costo');
    IF p_tipo = 'compra' AND (p_cantidad IS NULL OR p_cantidad <= 0) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cantidad de la compra debe ser mayor a cero.';
    END IF;
    IF p_tipo = 'ajuste' THEN
        IF p_cantidad IS NULL OR p_cantidad = 0 THEN
            RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La cantidad del ajuste no puede ser cero.';
        END IF;
        v_costo := NULL;
    END IF;
    IF v_costo < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'El costo no puede ser negativo.';
    END IF;

    INSERT INTO public.movimientos_inventario (tenant_id, sucursal_id, producto_id, tipo, cantidad, costo_unitario,
                                               nota, usuario_id)
    VALUES (v_producto.tenant_id, p_sucursal_id, p_producto_id, p_tipo, p_cantidad, v_costo,
            nullif(btrim(p_nota), ''), v_uid);

    INSERT INTO public.inventario AS i (producto_id, sucursal_id, tenant_id, existencia, actualizado_en)
    VALUES (p_producto_id, p_sucursal_id, v_producto.tenant_id, p_cantidad, clock_timestamp())
    ON CONFLICT (producto_id, sucursal_id) DO UPDATE
        SET existencia = i.existencia + excluded.existencia, actualizado_en = clock_timestamp()
    RETURNING existencia INTO v_existencia;

    SELECT t.configuracion INTO v_config FROM public.tenants t WHERE t.id = v_producto.tenant_id;
    IF p_tipo = 'ajuste' AND p_cantidad < 0 AND v_existencia < 0
       AND coalesce(v_config -> 'permitir_existencia_negativa', 'true'::jsonb) = 'false'::jsonb THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La existencia no puede quedar negativa.';
    END IF;

    IF p_tipo = 'compra' AND v_costo IS NOT NULL THEN
        UPDATE public.productos SET costo = v_costo WHERE id = p_producto_id;
    END IF;
END
$$;
