-- Customers, bookable resources with their weekly hours, and appointments.

CREATE TABLE public.clientes (
    id             uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id      uuid        NOT NULL REFERENCES public.tenants (id),
    nombre         text        NOT NULL CONSTRAINT clientes_nombre_largo CHECK (char_length(nombre) <= 120),
    telefono       text        CONSTRAINT clientes_telefono_largo CHECK (char_length(telefono) <= 30),
    email          text        CONSTRAINT clientes_email_largo CHECK (char_length(email) <= 254),
    limite_credito numeric     NOT NULL DEFAULT 0 CONSTRAINT clientes_limite_credito_no_negativo CHECK (limite_credito >= 0),
    saldo_credito  numeric     NOT NULL DEFAULT 0,
    puntos         integer     NOT NULL DEFAULT 0 CONSTRAINT clientes_puntos_no_negativos CHECK (puntos >= 0),
    activo         boolean     NOT NULL DEFAULT true,
    creado_en      timestamptz NOT NULL DEFAULT now(),
    actualizado_en timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX clientes_tenant_telefono ON public.clientes (tenant_id, telefono);
CREATE INDEX clientes_tenant_nombre ON public.clientes (tenant_id, nombre);

CREATE TABLE public.recursos (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id   uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id uuid        NOT NULL REFERENCES public.sucursales (id),
    nombre      text        NOT NULL CONSTRAINT recursos_nombre_largo CHECK (char_length(nombre) <= 60),
    tipo        text        NOT NULL DEFAULT 'silla',
    color       text,
    activo      boolean     NOT NULL DEFAULT true,
    creado_en   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX recursos_tenant ON public.recursos (tenant_id);
CREATE INDEX recursos_sucursal ON public.recursos (sucursal_id);

CREATE TABLE public.disponibilidad_recurso (
    id          uuid     PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id   uuid     NOT NULL REFERENCES public.tenants (id),
    recurso_id  uuid     NOT NULL REFERENCES public.recursos (id) ON DELETE CASCADE,
    dia_semana  smallint NOT NULL CONSTRAINT disponibilidad_recurso_dia_valido CHECK (dia_semana BETWEEN 0 AND 6),
    hora_inicio time     NOT NULL,
    hora_fin    time     NOT NULL,
    CONSTRAINT disponibilidad_recurso_horas_validas CHECK (hora_fin > hora_inicio)
);
CREATE INDEX disponibilidad_recurso_tenant ON public.disponibilidad_recurso (tenant_id);
CREATE INDEX disponibilidad_recurso_recurso ON public.disponibilidad_recurso (recurso_id);

CREATE TABLE public.citas (
    id             uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id      uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id    uuid        NOT NULL REFERENCES public.sucursales (id),
    recurso_id     uuid        NOT NULL REFERENCES public.recursos (id),
    servicio_id    uuid        NOT NULL REFERENCES public.servicios (id),
    cliente_id     uuid        REFERENCES public.clientes (id),
    fecha_inicio   timestamptz NOT NULL,
    fecha_fin      timestamptz NOT NULL,
    estado         text        NOT NULL DEFAULT 'pendiente'
        CONSTRAINT citas_estado_valido
        CHECK (estado IN ('pendiente', 'confirmada', 'en_curso', 'completada', 'cancelada', 'no_show')),
    notas          text        CONSTRAINT citas_notas_largo CHECK (char_length(notas) <= 500),
    origen         text        NOT NULL DEFAULT 'agenda' CONSTRAINT citas_origen_valido CHECK (origen IN ('agenda', 'portal')),
    creado_por     uuid        DEFAULT auth.uid(),
    creado_en      timestamptz NOT NULL DEFAULT now(),
    actualizado_en timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT citas_fechas_validas CHECK (fecha_fin > fecha_inicio),
    CONSTRAINT citas_sin_traslape EXCLUDE USING gist (
        recurso_id WITH =,
        tstzrange(fecha_inicio, fecha_fin, '[)') WITH &&
    ) WHERE (estado IN ('pendiente', 'confirmada', 'en_curso'))
);
CREATE INDEX citas_sucursal_inicio ON public.citas (sucursal_id, fecha_inicio);
CREATE INDEX citas_tenant_inicio ON public.citas (tenant_id, fecha_inicio);
CREATE INDEX citas_cliente ON public.citas (cliente_id, fecha_inicio DESC);

-- ---------------------------------------------------------------------------------------------
-- Triggers

-- Balance, points and the active flag change only inside functions (sales, payments on account);
-- the credit limit only by a manager or the master account.
CREATE FUNCTION privado.clientes_columnas_protegidas() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF privado.es_cliente_api() THEN
        IF TG_OP = 'INSERT' THEN
            IF NEW.saldo_credito <> 0 OR NEW.puntos <> 0 OR NOT NEW.activo THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'El saldo, los puntos y el estado del cliente solo cambian con ventas y abonos.';
            END IF;
            IF NEW.limite_credito <> 0 AND privado.mi_rol(NEW.tenant_id) NOT IN ('admin', 'gerente') THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'Solo el correo maestro o el gerente cambian el límite de crédito.';
            END IF;
        ELSE
            IF NEW.saldo_credito IS DISTINCT FROM OLD.saldo_credito
               OR NEW.puntos IS DISTINCT FROM OLD.puntos
               OR NEW.activo IS DISTINCT FROM OLD.activo THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'El saldo, los puntos y el estado del cliente solo cambian con ventas y abonos.';
            END IF;
            IF NEW.limite_credito IS DISTINCT FROM OLD.limite_credito
               AND privado.mi_rol(NEW.tenant_id) NOT IN ('admin', 'gerente') THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'Solo el correo maestro o el gerente cambian el límite de crédito.';
            END IF;
        END IF;
    END IF;
    NEW.actualizado_en := now();
    RETURN NEW;
END
$$;

CREATE TRIGGER clientes_columnas_protegidas BEFORE INSERT OR UPDATE ON public.clientes
    FOR EACH ROW EXECUTE FUNCTION privado.clientes_columnas_protegidas();
CREATE TRIGGER zz_clientes_negocio BEFORE UPDATE ON public.clientes
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
-- Edits of the customer record; balance and visits moved by sales are not audit events.
CREATE TRIGGER clientes_auditoria AFTER INSERT OR DELETE ON public.clientes
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();
CREATE TRIGGER clientes_auditoria_cambio AFTER UPDATE ON public.clientes
    FOR EACH ROW WHEN ((OLD.nombre, OLD.telefono, OLD.email, OLD.limite_credito, OLD.activo)
                       IS DISTINCT FROM (NEW.nombre, NEW.telefono, NEW.email, NEW.limite_credito, NEW.activo))
    EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER zz_recursos_negocio BEFORE INSERT OR UPDATE ON public.recursos
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('sucursal_id:sucursales');
CREATE TRIGGER recursos_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.recursos
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER zz_disponibilidad_recurso_negocio BEFORE INSERT OR UPDATE ON public.disponibilidad_recurso
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('recurso_id:recursos');

-- What a client may do to an appointment: book it as pending, move it (resource and times) and
-- cancel it or mark a no-show while it is active. The branch always follows the resource.
CREATE FUNCTION privado.citas_reglas() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_sucursal uuid;
BEGIN
    IF privado.es_cliente_api() THEN
        IF TG_OP = 'INSERT' THEN
            IF NEW.estado IS DISTINCT FROM 'pendiente' THEN
                RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Una cita nueva solo puede quedar pendiente.';
            END IF;
            NEW.origen := 'agenda';
            NEW.creado_por := auth.uid();
            NEW.creado_en := now();
        ELSE
            IF (to_jsonb(NEW) - ARRAY['recurso_id', 'fecha_inicio', 'fecha_fin', 'estado', 'sucursal_id', 'actualizado_en'])
               IS DISTINCT FROM
               (to_jsonb(OLD) - ARRAY['recurso_id', 'fecha_inicio', 'fecha_fin', 'estado', 'sucursal_id', 'actualizado_en']) THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'De una cita solo se cambian el horario, el recurso o su cancelación.';
            END IF;
            IF NEW.estado IS DISTINCT FROM OLD.estado
               AND NOT (OLD.estado IN ('pendiente', 'confirmada', 'en_curso') AND NEW.estado IN ('cancelada', 'no_show')) THEN
                RAISE EXCEPTION USING ERRCODE = '42501',
                    MESSAGE = 'Una cita activa solo puede cancelarse o marcarse como no presentada.';
            END IF;
        END IF;
    END IF;
    IF TG_OP = 'INSERT' OR NEW.recurso_id IS DISTINCT FROM OLD.recurso_id OR NEW.sucursal_id IS DISTINCT FROM OLD.sucursal_id THEN
        SELECT r.sucursal_id INTO v_sucursal FROM public.recursos r WHERE r.id = NEW.recurso_id;
        IF FOUND THEN
            NEW.sucursal_id := v_sucursal;
        END IF;
    END IF;
    NEW.actualizado_en := now();
    RETURN NEW;
END
$$;

CREATE TRIGGER citas_reglas BEFORE INSERT OR UPDATE ON public.citas
    FOR EACH ROW EXECUTE FUNCTION privado.citas_reglas();
CREATE TRIGGER zz_citas_negocio BEFORE INSERT OR UPDATE ON public.citas
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio(
        'recurso_id:recursos', 'servicio_id:servicios', 'cliente_id:clientes', 'sucursal_id:sucursales');
CREATE TRIGGER citas_auditoria_alta AFTER INSERT ON public.citas
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();
CREATE TRIGGER citas_auditoria_estado AFTER UPDATE ON public.citas
    FOR EACH ROW WHEN (OLD.estado IS DISTINCT FROM NEW.estado) EXECUTE FUNCTION privado.auditar();
