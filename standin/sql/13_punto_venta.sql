-- Point of sale: cash shifts, sales with their lines and payments, customer memberships and
-- payments on account. Every write here goes through functions.

CREATE TABLE public.turnos (
    id                uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id         uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id       uuid        NOT NULL REFERENCES public.sucursales (id),
    caja_id           uuid        NOT NULL REFERENCES public.cajas (id),
    estado            text        NOT NULL DEFAULT 'abierto' CONSTRAINT turnos_estado_valido CHECK (estado IN ('abierto', 'cerrado')),
    abierto_en        timestamptz NOT NULL DEFAULT now(),
    abierto_por       uuid        DEFAULT auth.uid(),
    fondo_inicial     numeric     NOT NULL DEFAULT 0 CONSTRAINT turnos_fondo_no_negativo CHECK (fondo_inicial >= 0),
    cerrado_en        timestamptz,
    cerrado_por       uuid,
    efectivo_contado  numeric,
    efectivo_esperado numeric,
    diferencia        numeric,
    resumen           jsonb
);
CREATE UNIQUE INDEX turnos_un_abierto_por_caja ON public.turnos (caja_id) WHERE estado = 'abierto';
CREATE INDEX turnos_tenant ON public.turnos (tenant_id);

CREATE TABLE public.ventas (
    id                 uuid        PRIMARY KEY,          -- made on the device: the idempotency key
    tenant_id          uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id        uuid        NOT NULL REFERENCES public.sucursales (id),
    caja_id            uuid        REFERENCES public.cajas (id),
    turno_id           uuid        REFERENCES public.turnos (id),
    cliente_id         uuid        REFERENCES public.clientes (id),
    usuario_id         uuid        NOT NULL DEFAULT auth.uid(),
    origen             text        NOT NULL CONSTRAINT ventas_origen_valido CHECK (origen IN ('online', 'offline')),
    desde_cola         boolean     NOT NULL DEFAULT false,
    creado_en          timestamptz NOT NULL,
    recibido_en        timestamptz NOT NULL DEFAULT now(),
    subtotal           numeric     NOT NULL,
    descuento_venta    numeric     NOT NULL DEFAULT 0,
    descuento          numeric     NOT NULL,
    total              numeric     NOT NULL,
    pagado             numeric     NOT NULL,
    cambio             numeric     NOT NULL DEFAULT 0,
    estado             text        NOT NULL DEFAULT 'completada'
        CONSTRAINT ventas_estado_valido CHECK (estado IN ('completada', 'cancelada')),
    motivo_cancelacion text        CONSTRAINT ventas_motivo_cancelacion_largo CHECK (char_length(motivo_cancelacion) <= 200),
    cancelada_en       timestamptz,
    cancelada_por      uuid,
    observaciones      text[]      NOT NULL DEFAULT '{}',
    -- What the sale did to its customer, so a cancellation undoes exactly that.
    credito_cargado    numeric     NOT NULL DEFAULT 0,
    puntos_cambio      integer     NOT NULL DEFAULT 0,
    -- The quotation the sale charged (no reference: a quotation may be deleted later).
    cotizacion_id      uuid
);
CREATE INDEX ventas_turno ON public.ventas (turno_id, creado_en DESC);
CREATE INDEX ventas_caja_fecha ON public.ventas (caja_id, creado_en DESC);
CREATE INDEX ventas_cliente ON public.ventas (cliente_id, creado_en DESC);
CREATE INDEX ventas_tenant_fecha ON public.ventas (tenant_id, creado_en);

CREATE TABLE public.cliente_membresias (
    id                 uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id          uuid        NOT NULL REFERENCES public.tenants (id),
    cliente_id         uuid        NOT NULL REFERENCES public.clientes (id),
    membresia_id       uuid        NOT NULL REFERENCES public.membresias (id),
    venta_id           uuid        REFERENCES public.ventas (id),
    estado             text        NOT NULL DEFAULT 'activa'
        CONSTRAINT cliente_membresias_estado_valido CHECK (estado IN ('activa', 'agotada', 'vencida', 'cancelada')),
    fecha_inicio       date        NOT NULL,
    fecha_fin          date,
    sesiones_restantes integer     CONSTRAINT cliente_membresias_sesiones_no_negativas CHECK (sesiones_restantes >= 0),
    creado_en          timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX cliente_membresias_cliente ON public.cliente_membresias (cliente_id, estado);
CREATE INDEX cliente_membresias_venta ON public.cliente_membresias (venta_id);

CREATE TABLE public.venta_detalle (
    id                    uuid    PRIMARY KEY DEFAULT gen_random_uuid(),
    venta_id              uuid    NOT NULL REFERENCES public.ventas (id),
    tenant_id             uuid    NOT NULL REFERENCES public.tenants (id),
    orden                 integer NOT NULL,
    producto_id           uuid    REFERENCES public.productos (id) ON DELETE RESTRICT,
    servicio_id           uuid    REFERENCES public.servicios (id) ON DELETE RESTRICT,
    cita_id               uuid    REFERENCES public.citas (id),
    membresia_id          uuid    REFERENCES public.membresias (id) ON DELETE RESTRICT,
    cliente_membresia_id  uuid    REFERENCES public.cliente_membresias (id),
    cita_anticipo_id      uuid    REFERENCES public.citas (id),
    promocion_id          uuid    REFERENCES public.promociones (id) ON DELETE RESTRICT,
    descripcion           text    NOT NULL,
    nota                  text,
    cantidad              numeric NOT NULL CONSTRAINT venta_detalle_cantidad_positiva CHECK (cantidad > 0),
    precio_unitario       numeric NOT NULL,
    precio_lista          numeric,
    anticipo_aplicado     numeric NOT NULL DEFAULT 0,
    descuento             numeric NOT NULL DEFAULT 0,
    importe               numeric NOT NULL,
    costo_unitario        numeric,
    -- What the line took, so a cancellation gives back exactly that.
    existencia_descontada numeric NOT NULL DEFAULT 0,
    sesiones_descontadas  integer NOT NULL DEFAULT 0,
    cita_estado_previo    text,
    CONSTRAINT venta_detalle_un_articulo CHECK (num_nonnulls(producto_id, servicio_id, cita_id, membresia_id) <= 1)
);
CREATE INDEX venta_detalle_venta ON public.venta_detalle (venta_id, orden);
CREATE INDEX venta_detalle_cita_anticipo ON public.venta_detalle (cita_anticipo_id);
CREATE INDEX venta_detalle_producto ON public.venta_detalle (producto_id);
CREATE INDEX venta_detalle_promocion ON public.venta_detalle (promocion_id);

CREATE TABLE public.venta_pagos (
    id         uuid    PRIMARY KEY DEFAULT gen_random_uuid(),
    venta_id   uuid    NOT NULL REFERENCES public.ventas (id),
    tenant_id  uuid    NOT NULL REFERENCES public.tenants (id),
    orden      integer NOT NULL,
    metodo     text    NOT NULL
        CONSTRAINT venta_pagos_metodo_valido CHECK (metodo IN ('efectivo', 'tarjeta', 'transferencia', 'credito')),
    monto      numeric NOT NULL CONSTRAINT venta_pagos_monto_positivo CHECK (monto > 0),
    referencia text    CONSTRAINT venta_pagos_referencia_largo CHECK (char_length(referencia) <= 120)
);
CREATE INDEX venta_pagos_venta ON public.venta_pagos (venta_id, orden);

-- Payments on account: cash that entered the register's open shift.
CREATE TABLE privado.abonos (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    cliente_id uuid        NOT NULL REFERENCES public.clientes (id),
    monto      numeric     NOT NULL CONSTRAINT abonos_monto_positivo CHECK (monto > 0),
    caja_id    uuid        REFERENCES public.cajas (id),
    turno_id   uuid        REFERENCES public.turnos (id),
    usuario_id uuid,
    creado_en  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX abonos_turno ON privado.abonos (turno_id);

-- ---------------------------------------------------------------------------------------------
-- Same-business checks (the writing functions check first; these keep the data sound regardless)

CREATE TRIGGER zz_turnos_negocio BEFORE INSERT OR UPDATE ON public.turnos
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('sucursal_id:sucursales', 'caja_id:cajas');
CREATE TRIGGER zz_ventas_negocio BEFORE INSERT OR UPDATE ON public.ventas
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'sucursal_id:sucursales', 'caja_id:cajas', 'turno_id:turnos', 'cliente_id:clientes');
CREATE TRIGGER ventas_auditoria AFTER UPDATE ON public.ventas
    FOR EACH ROW WHEN (NEW.estado = 'cancelada' AND OLD.estado IS DISTINCT FROM 'cancelada')
    EXECUTE FUNCTION privado.auditar();
CREATE TRIGGER zz_cliente_membresias_negocio BEFORE INSERT OR UPDATE ON public.cliente_membresias
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'cliente_id:clientes', 'membresia_id:membresias', 'venta_id:ventas');
CREATE TRIGGER zz_venta_detalle_negocio BEFORE INSERT OR UPDATE ON public.venta_detalle
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'venta_id:ventas', 'producto_id:productos', 'servicio_id:servicios', 'cita_id:citas',
        'membresia_id:membresias', 'cliente_membresia_id:cliente_membresias', 'cita_anticipo_id:citas',
        'promocion_id:promociones');
CREATE TRIGGER zz_venta_pagos_negocio BEFORE INSERT OR UPDATE ON public.venta_pagos
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('venta_id:ventas');
CREATE TRIGGER zz_abonos_negocio BEFORE INSERT OR UPDATE ON privado.abonos
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('cliente_id:clientes', 'caja_id:cajas', 'turno_id:turnos');
