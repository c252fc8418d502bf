-- Who may call what. Nothing is callable by PUBLIC; each caller class gets its list.

REVOKE EXECUTE ON ALL ROUTINES IN SCHEMA public FROM PUBLIC;
REVOKE EXECUTE ON ALL ROUTINES IN SCHEMA privado FROM PUBLIC;
REVOKE EXECUTE ON ALL ROUTINES IN SCHEMA storage FROM PUBLIC;

-- Any signed-in user.
GRANT EXECUTE ON FUNCTION
    public.mis_negocios(),
    public.es_saas_admin(),
    public.crear_tenant(text, text),
    public.tengo_pin(),
    public.definir_pin(text),
    public.verificar_pin(text),
    -- each of these checks the caller's role in the business it touches
    public.registrar_venta(jsonb),
    public.marcar_cotizacion_cobrada(uuid, uuid),
    public.abrir_turno(uuid, numeric),
    public.cerrar_turno(uuid, numeric),
    public.cancelar_venta(uuid, text),
    public.ajustar_inventario(uuid, uuid, numeric, text, text, numeric),
    public.cambiar_giro(uuid, text),
    public.eliminar_negocio(uuid),
    public.disponibilidad(uuid, date),
    public.cambiar_gasto_mensual(uuid, text, numeric),
    public.quitar_gasto_mensual(uuid),
    public.miembros(uuid),
    public.agregar_miembro(uuid, text, text),
    public.reporte_ventas(uuid, date, date),
    public.reporte_promociones(uuid, date, date),
    public.reporte_detalle(uuid, date, date),
    public.registrar_exportacion(uuid, text, integer),
    -- over the caller's own memberships as admin or gerente
    public.balance_negocios(),
    public.neto_mensual(integer, uuid)
TO authenticated, service_role;

-- The public booking page: anyone, with or without an account.
GRANT EXECUTE ON FUNCTION
    public.portal_negocio(text),
    public.portal_disponibilidad(text, text, text),
    public.portal_reto(text),
    public.portal_reservar(text, text, text, text, text, text, text, text, text)
TO anon, authenticated, service_role;

-- Called by policies and invoker triggers while a client's statement runs.
GRANT EXECUTE ON FUNCTION
    privado.mi_rol(uuid),
    privado.mis_tenants(),
    privado.mis_tenants_con_rol(text[]),
    privado.es_operador(),
    privado.es_cliente_api(),
    -- an index of clientes (the booking page's phone lookup)
    privado.telefono_normal(text),
    -- checks of number columns
    privado.redondear_centavos(float8),
    privado.r2(float8),
    privado.r2(numeric)
TO authenticated, service_role;

-- The gateway asks this as the caller's role (anon gets false).
GRANT EXECUTE ON FUNCTION storage.puede_acceder(text) TO anon, authenticated, service_role;

-- The service operator's console (each refuses everyone who is not an operator).
GRANT EXECUTE ON FUNCTION
    public.admin_tenants(),
    public.admin_negocio(uuid),
    public.admin_actualizar_tenant(uuid, text, boolean)
TO authenticated, service_role;
