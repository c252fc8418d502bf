-- The public booking page: four functions anyone may call without an account. They answer only
-- for a business whose booking page is switched on (configuracion.portal.activo true) and whose
-- appointment book is on (modulos.agenda true), and they never reveal a customer, an appointment
-- or another business's data.
--
-- Every parameter arrives as text and is checked here, so a malformed value gets a Spanish
-- refusal instead of a type error. Settings of the stand-in (unset = the default):
--   vendalia.portal_dificultad   hexadecimal zeros a challenge asks for (4)
--   vendalia.portal_reto_minutos minutes a challenge stays valid (10)
-- The attempts are counted by privado.portal_intento, which the gateway runs in a transaction of
-- its own before each call, so a refused call counts as well.

-- A phone as the page compares it: blanks, dashes, dots and parentheses removed.
CREATE FUNCTION privado.telefono_normal(t text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT regexp_replace(t, '[[:space:].()-]', '', 'g')
$$;

-- The booking page finds a customer by phone within the business.
CREATE INDEX clientes_tenant_telefono_normal ON public.clientes (tenant_id, privado.telefono_normal(telefono));

CREATE FUNCTION privado.portal_dificultad() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('vendalia.portal_dificultad', true), '')::integer, 4)
$$;

CREATE FUNCTION privado.portal_vigencia_reto() RETURNS interval
LANGUAGE sql STABLE AS $$
    SELECT make_interval(mins => coalesce(nullif(current_setting('vendalia.portal_reto_minutos', true), '')::integer, 10))
$$;

-- The business a booking link names, when its booking page answers: a malformed, unknown or
-- deleted id is not a valid link; an inactive business, or one with the page or the appointment
-- book off, takes no bookings.
CREATE FUNCTION privado.portal_negocio_abierto(p_tenant_id text) RETURNS public.tenants
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    v_negocio public.tenants;
BEGIN
    SELECT t.* INTO v_negocio FROM public.tenants t
     WHERE t.id = privado.uuid_o_nulo(p_tenant_id) AND t.eliminado_en IS NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este enlace de reservas no es válido.';
    END IF;
    IF NOT v_negocio.activo
       OR v_negocio.configuracion #> '{portal,activo}' IS DISTINCT FROM 'true'::jsonb
       OR v_negocio.configuracion #> '{modulos,agenda}' IS DISTINCT FROM 'true'::jsonb THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Este negocio no tiene reservas en línea.';
    END IF;
    RETURN v_negocio;
END
$$;

-- The slots the page offers for a service on a day: the book's own free slots, from today up to
-- 60 days ahead (business dates); other days have none.
CREATE FUNCTION privado.portal_horarios(p_negocio public.tenants, p_servicio_id uuid, p_fecha date)
RETURNS TABLE (inicio timestamptz, fin timestamptz, recurso_id uuid, recurso_nombre text)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT h.*
      FROM privado.horarios_libres(p_negocio.id, p_servicio_id, p_fecha) h
     WHERE p_fecha BETWEEN (now() AT TIME ZONE p_negocio.zona_horaria)::date
                       AND (now() AT TIME ZONE p_negocio.zona_horaria)::date + 60
$$;

-- A calendar date written "yyyy-MM-dd", or NULL.
CREATE FUNCTION privado.fecha_o_nula(t text) RETURNS date
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF t !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        RETURN NULL;
    END IF;
    RETURN t::date;
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$$;

-- An instant written in ISO 8601 with its offset ("Z" or ±hh[:mm]), or NULL.
CREATE FUNCTION privado.instante_o_nulo(t text) RETURNS timestamptz
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF t !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}(:[0-9]{2}(\.[0-9]{1,6})?)?(Z|[+-][0-9]{2}(:?[0-9]{2})?)$' THEN
        RETURN NULL;
    END IF;
    RETURN t::timestamptz;
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$$;

-- Limits of the booking page's calls (settings of the stand-in): per function, at most `maximo`
-- calls in a fixed window of `ventana` seconds for each client address, business, or phone within
-- a business. Functions of one `grupo` share their counts.
CREATE TABLE privado.portal_limites (
    funcion text    NOT NULL,
    por     text    NOT NULL CONSTRAINT portal_limites_por_valido CHECK (por IN ('direccion', 'negocio', 'telefono')),
    grupo   text    NOT NULL,
    maximo  integer NOT NULL,
    ventana integer NOT NULL CONSTRAINT portal_limites_ventana_positiva CHECK (ventana > 0),
    mensaje text    NOT NULL,
    PRIMARY KEY (funcion, por)
);
ALTER TABLE privado.portal_limites ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON privado.portal_limites FROM PUBLIC;

INSERT INTO privado.portal_limites (funcion, por, grupo, maximo, ventana, mensaje) VALUES
    ('portal_negocio',        'direccion', 'portal_consulta', 120, 600,   'Demasiadas consultas; intenta en unos minutos.'),
    ('portal_disponibilidad', 'direccion', 'portal_consulta', 120, 600,   'Demasiadas consultas; intenta en unos minutos.'),
    ('portal_reto',           'direccion', 'portal_reto',     30,  600,   'Demasiadas reservas; intenta más tarde.'),
    ('portal_reto',           'negocio',   'portal_reto',     300, 3600,  'Demasiadas reservas; intenta más tarde.'),
    ('portal_reservar',       'direccion', 'portal_reservar', 10,  3600,  'Demasiadas reservas; intenta más tarde.'),
    ('portal_reservar',       'telefono',  'portal_reservar', 5,   86400, 'Demasiadas reservas; intenta más tarde.'),
    ('portal_reservar',       'negocio',   'portal_reservar', 200, 86400, 'Demasiadas reservas; intenta más tarde.');

-- Counts one call of a booking page function (p_args: its parameters as sent) from the client
-- address p_direccion against the limits above; over one, PT429 with the seconds to wait. A
-- booking call also spends the challenge it presents. The gateway runs this in a transaction of
-- its own and commits it before the call, so what the call does afterwards cannot undo the count.
-- The business counts only when it exists, the phone only when it has 10 digits.
CREATE FUNCTION privado.portal_intento(p_funcion text, p_args jsonb, p_direccion text) RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    v_tenant   uuid;
    v_telefono text := privado.telefono_normal(p_args ->> 'p_telefono');
    v_valor    text;
    l          privado.portal_limites;
BEGIN
    SELECT t.id INTO v_tenant FROM public.tenants t WHERE t.id = privado.uuid_o_nulo(p_args ->> 'p_tenant_id');
    IF v_telefono !~ '^[0-9]{10}$' THEN
        v_telefono := NULL;
    END IF;
    FOR l IN SELECT * FROM privado.portal_limites WHERE funcion = p_funcion ORDER BY por LOOP
        v_valor := CASE l.por
                       WHEN 'direccion' THEN coalesce(nullif(p_direccion, ''), 'desconocida')
                       WHEN 'negocio' THEN v_tenant::text
                       WHEN 'telefono' THEN v_tenant || ':' || v_telefono
                   END;
        CONTINUE WHEN v_valor IS NULL;
        PERFORM privado.limitar(l.grupo || ':' || l.por || ':' || v_valor, l.maximo, l.ventana, l.mensaje);
    END LOOP;
    IF p_funcion = 'portal_reservar' THEN
        UPDATE privado.portal_retos SET presentaciones = presentaciones + 1
         WHERE id = privado.uuid_o_nulo(p_args ->> 'p_reto');
    END IF;
END
$$;

-- The business's name and its active services, by name. A service without a duration lasts 30
-- minutes in the book, and the page is told so.
CREATE FUNCTION public.portal_negocio(p_tenant_id text) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_negocio public.tenants := privado.portal_negocio_abierto(p_tenant_id);
BEGIN
    RETURN jsonb_build_object(
        'nombre', v_negocio.nombre,
        'servicios', coalesce((
            SELECT jsonb_agg(jsonb_build_object(
                       'id', s.id,
                       'nombre', s.nombre,
                       'duracion_minutos', coalesce(s.duracion_minutos, 30),
                       'precio', privado.r2(s.precio))
                   ORDER BY s.nombre, s.id)
              FROM public.servicios s
             WHERE s.tenant_id = v_negocio.id AND s.activo), '[]'::jsonb));
END
$$;

-- The free slots of one of the business's active services on a day ("yyyy-MM-dd"): start,
-- resource and its name. A service of another business, a malformed id or day, a past day or one
-- more than 60 days ahead has none.
CREATE FUNCTION public.portal_disponibilidad(p_tenant_id text, p_servicio_id text, p_fecha text)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_negocio public.tenants := privado.portal_negocio_abierto(p_tenant_id);
BEGIN
    RETURN coalesce((
        SELECT jsonb_agg(jsonb_build_object('inicio', h.inicio, 'recurso_id', h.recurso_id,
                                            'recurso_nombre', h.recurso_nombre)
                         ORDER BY h.inicio, h.recurso_nombre, h.recurso_id)
          FROM privado.portal_horarios(v_negocio, privado.uuid_o_nulo(p_servicio_id),
                                       privado.fecha_o_nula(p_fecha)) h), '[]'::jsonb);
END
$$;

-- A new challenge for one booking of the business: 32 random hexadecimal characters and the
-- number of leading zeros the SHA-256 of seed + answer must show. Valid for one booking call.
CREATE FUNCTION public.portal_reto(p_tenant_id text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_negocio public.tenants := privado.portal_negocio_abierto(p_tenant_id);
    v_reto    privado.portal_retos;
BEGIN
    INSERT INTO privado.portal_retos (tenant_id, semilla, dificultad, expira_en, ip)
    VALUES (v_negocio.id, encode(gen_random_bytes(16), 'hex'), privado.portal_dificultad(),
            now() + privado.portal_vigencia_reto(),
            nullif(current_setting('request.headers', true), '')::jsonb ->> 'x-forwarded-for')
    RETURNING * INTO v_reto;
    -- Expired challenges are of no use; sweep now and then.
    IF random() < 0.01 THEN
        DELETE FROM privado.portal_retos WHERE expira_en < now() - interval '1 day';
    END IF;
    RETURN jsonb_build_object('id', v_reto.id, 'semilla', v_reto.semilla, 'dificultad', v_reto.dificultad);
END
$$;

-- Books one appointment from the page: a solved challenge of this business, the customer's
-- name, phone and e-mail, and a slot the page would offer now (the service's slot of that
-- resource at that start, computed again here). The customer is the business's one with that
-- phone, else a new one; an existing customer's data is never changed from the page. Answers
-- the appointment, never anything of the customer.
CREATE FUNCTION public.portal_reservar(p_tenant_id text, p_servicio_id text, p_recurso_id text,
                                       p_inicio text, p_nombre text, p_telefono text, p_email text,
                                       p_reto text DEFAULT NULL, p_solucion text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_negocio  public.tenants := privado.portal_negocio_abierto(p_tenant_id);
    v_reto     privado.portal_retos;
    v_nombre   text := regexp_replace(coalesce(p_nombre, ''), '^[[:space:]]+|[[:space:]]+$', '', 'g');
    v_telefono text := privado.telefono_normal(coalesce(p_telefono, ''));
    v_email    text := nullif(regexp_replace(coalesce(p_email, ''), '^[[:space:]]+|[[:space:]]+$', '', 'g'), '');
    v_servicio uuid := privado.uuid_o_nulo(p_servicio_id);
    v_recurso  uuid := privado.uuid_o_nulo(p_recurso_id);
    v_inicio   timestamptz := privado.instante_o_nulo(p_inicio);
    v_hueco    record;
    v_cliente  uuid;
    v_cita     public.citas;
    v_valido   boolean := false;
BEGIN
    -- The challenge: this business's, unused, unexpired, presented by no other call, solved.
    IF p_reto IS NULL OR p_solucion IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Falta la verificación. Intenta de nuevo.';
    END IF;
    SELECT r.* INTO v_reto FROM privado.portal_retos r
     WHERE r.id = privado.uuid_o_nulo(p_reto) AND r.tenant_id = v_negocio.id
       FOR UPDATE;
    IF FOUND AND v_reto.usado_en IS NULL AND v_reto.expira_en > now() AND v_reto.presentaciones <= 1
       AND p_solucion ~ '^[0-9]{1,18}$' THEN
        v_valido := left(encode(sha256(convert_to(v_reto.semilla || p_solucion::bigint::text, 'UTF8')), 'hex'),
                         v_reto.dificultad) = repeat('0', v_reto.dificultad);
    END IF;
    IF NOT v_valido THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'La verificación no es válida. Intenta de nuevo.';
    END IF;
    UPDATE privado.portal_retos SET usado_en = now() WHERE id = v_reto.id;

    -- The customer's data.
    IF v_nombre = '' OR v_nombre ~ '[[:cntrl:]]' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe tu nombre.';
    END IF;
    IF char_length(v_nombre) > 80 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Tu nombre puede tener hasta 80 caracteres.';
    END IF;
    IF v_telefono !~ '^[0-9]{10}$' THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Escribe un teléfono de 10 dígitos.';
    END IF;
    IF v_email IS NOT NULL
       AND (char_length(v_email) > 254 OR v_email !~ '^[^[:space:][:cntrl:]@]+@[^[:space:][:cntrl:]@]+\.[^[:space:][:cntrl:]@.]+$') THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Revisa tu correo.';
    END IF;

    -- The slot, computed again: the service's free slot of that resource at that start.
    SELECT h.* INTO v_hueco
      FROM privado.portal_horarios(v_negocio, v_servicio,
                                   (v_inicio AT TIME ZONE v_negocio.zona_horaria)::date) h
     WHERE h.recurso_id = v_recurso AND h.inicio = v_inicio;
    IF NOT FOUND THEN
        -- Taken meanwhile by another appointment: the page reads the day's slots again.
        IF EXISTS (SELECT 1 FROM public.citas c
                     JOIN public.servicios s ON s.id = v_servicio AND s.tenant_id = v_negocio.id AND s.activo
                    WHERE c.recurso_id = v_recurso AND c.tenant_id = v_negocio.id
                      AND c.estado IN ('pendiente', 'confirmada', 'en_curso')
                      AND v_inicio > now()
                      AND tstzrange(c.fecha_inicio, c.fecha_fin, '[)')
                          && tstzrange(v_inicio, v_inicio + make_interval(mins => coalesce(s.duracion_minutos, 30)), '[)')) THEN
            RAISE EXCEPTION USING ERRCODE = '23P01', MESSAGE = 'Ese horario ya está ocupado para este recurso.';
        END IF;
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Ese horario ya no está disponible.';
    END IF;

    -- One phone's bookings of this business are decided one at a time.
    PERFORM pg_advisory_xact_lock(hashtextextended('portal:' || v_negocio.id || ':' || v_telefono, 0));
    IF (SELECT count(*) FROM public.citas c
          JOIN public.clientes cl ON cl.id = c.cliente_id
         WHERE c.tenant_id = v_negocio.id AND cl.tenant_id = v_negocio.id
           AND privado.telefono_normal(cl.telefono) = v_telefono
           AND c.origen = 'portal' AND c.estado IN ('pendiente', 'confirmada', 'en_curso')
           AND c.fecha_inicio > now()) >= 3 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Ya tienes citas pendientes con este negocio.';
    END IF;

    SELECT cl.id INTO v_cliente FROM public.clientes cl
     WHERE cl.tenant_id = v_negocio.id AND privado.telefono_normal(cl.telefono) = v_telefono
     ORDER BY cl.activo DESC, cl.creado_en, cl.id
     LIMIT 1;
    IF NOT FOUND THEN
        INSERT INTO public.clientes (tenant_id, nombre, telefono, email)
        VALUES (v_negocio.id, v_nombre, v_telefono, v_email)
        RETURNING id INTO v_cliente;
    END IF;

    BEGIN
        INSERT INTO public.citas (tenant_id, sucursal_id, recurso_id, servicio_id, cliente_id,
                                  fecha_inicio, fecha_fin, estado, origen)
        SELECT v_negocio.id, r.sucursal_id, r.id, v_servicio, v_cliente, v_hueco.inicio, v_hueco.fin,
               'pendiente', 'portal'
          FROM public.recursos r WHERE r.id = v_recurso
        RETURNING * INTO v_cita;
    EXCEPTION WHEN exclusion_violation THEN
        -- booked by another call since the slot was read
        RAISE EXCEPTION USING ERRCODE = '23P01', MESSAGE = 'Ese horario ya está ocupado para este recurso.';
    END;

    RETURN jsonb_build_object(
        'id', v_cita.id, 'inicio', v_cita.fecha_inicio, 'fin', v_cita.fecha_fin,
        'recurso_nombre', v_hueco.recurso_nombre,
        'servicio', (SELECT s.nombre FROM public.servicios s WHERE s.id = v_servicio));
END
$$;
