-- Appointment book functions: the free slots of a service on a day.
--
-- One slot rule serves the book (disponibilidad) and the public booking page, so the two never
-- offer different slots for the same day.

-- The free slots of a service on a calendar day of the business: for every active resource of the
-- business with hours on that weekday (0 = Sunday), starts every 30 minutes from the opening time
-- while start + the service's duration (30 minutes when not set) still ends by the closing time,
-- read as local times of the business's zone; slots overlapping an active appointment of the
-- resource are dropped, and on today's date the slots that already began. Ordered by start, then
-- by resource name. An inactive or unknown service has no slots.
CREATE FUNCTION privado.horarios_libres(p_tenant uuid, p_servicio_id uuid, p_fecha date)
RETURNS TABLE (inicio timestamptz, fin timestamptz, recurso_id uuid, recurso_nombre text)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
BEGIN
    -- one statement, so its plan is kept between calls
    RETURN QUERY
    WITH servicio AS (
        SELECT make_interval(mins => coalesce(s.duracion_minutos, 30)) AS duracion
          FROM public.servicios s
         WHERE s.id = p_servicio_id AND s.tenant_id = p_tenant AND s.activo
    ), negocio AS (
        SELECT t.zona_horaria AS zona, (now() AT TIME ZONE t.zona_horaria)::date AS hoy
          FROM public.tenants t WHERE t.id = p_tenant
    ), candidatos AS (
        SELECT DISTINCT r.id AS recurso_id, r.nombre AS recurso_nombre,
               (p_fecha + d.hora_inicio + make_interval(mins => 30 * n)) AS local_inicio
          FROM public.recursos r
          JOIN public.disponibilidad_recurso d ON d.recurso_id = r.id
               AND d.dia_semana = extract(dow FROM p_fecha)::smallint
          CROSS JOIN servicio s
          CROSS JOIN LATERAL generate_series(
               0, floor(extract(epoch FROM (d.hora_fin - d.hora_inicio - s.duracion)) / 1800)::integer) AS n
         WHERE r.tenant_id = p_tenant AND r.activo
           AND d.hora_fin - d.hora_inicio >= s.duracion
    ), huecos AS (
        SELECT c.local_inicio AT TIME ZONE ng.zona AS inicio,
               (c.local_inicio + s.duracion) AT TIME ZONE ng.zona AS fin,
               c.recurso_id, c.recurso_nombre, ng.hoy
          FROM candidatos c CROSS JOIN servicio s CROSS JOIN negocio ng
    ), ocupadas AS (
        -- every slot lies within its local day, so only the appointments of that day can overlap
        -- one (however many the book holds on other days)
        SELECT ci.recurso_id, tstzrange(ci.fecha_inicio, ci.fecha_fin, '[)') AS rango
          FROM public.citas ci CROSS JOIN negocio ng
         WHERE ci.tenant_id = p_tenant
           AND ci.estado IN ('pendiente', 'confirmada', 'en_curso')
           AND ci.fecha_inicio < (p_fecha + 1)::timestamp AT TIME ZONE ng.zona
           AND ci.fecha_fin > p_fecha::timestamp AT TIME ZONE ng.zona
    )
    SELECT h.inicio, h.fin, h.recurso_id, h.recurso_nombre
      FROM huecos h
     WHERE h.fin > h.inicio
       AND (p_fecha <> h.hoy OR h.inicio >= now())
       AND NOT EXISTS (
           SELECT 1 FROM ocupadas o
            WHERE o.recurso_id = h.recurso_id AND o.rango && tstzrange(h.inicio, h.fin, '[)'))
     ORDER BY h.inicio, h.recurso_nombre, h.recurso_id;
END
$$;

-- The book's free slots: any member of the service's business; another business's service is
-- refused, an unknown one has no slots.
CREATE FUNCTION public.disponibilidad(p_servicio_id uuid, p_fecha date)
RETURNS TABLE (inicio timestamptz, fin timestamptz, recurso_id uuid, recurso_nombre text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid    uuid := privado.exigir_sesion();
    v_tenant uuid;
BEGIN
    SELECT s.tenant_id INTO v_tenant FROM public.servicios s WHERE s.id = p_servicio_id;
    IF NOT FOUND OR p_fecha IS NULL THEN
        RETURN;
    END IF;
    PERFORM privado.exigir_rol(v_tenant, NULL);
    RETURN QUERY SELECT * FROM privado.horarios_libres(v_tenant, p_servicio_id, p_fecha);
END
$$;
