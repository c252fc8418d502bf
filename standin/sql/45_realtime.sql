-- Change capture for the realtime channels: one NOTIFY on channel "realtime_changes" per row
-- change of the bound tables. NOTIFY is transactional, so listeners hear only committed work.
--
-- Payload (JSON text, keys in this order):
--   {"schema":"public","table":…,"type":"INSERT"|"UPDATE"|"DELETE","commit_timestamp":"…Z",
--    "tenant_id":…,"record":{…}|null,"old_record":{…}|null}
-- A payload above 7900 bytes keeps only id and tenant_id of each row and adds "truncated":true.

CREATE FUNCTION privado.realtime_payload(p_tabla text, p_tipo text, p_tenant uuid, p_record json, p_old json)
RETURNS text
LANGUAGE sql STABLE SET timezone = 'UTC' AS $$
    WITH completo AS (
        SELECT json_build_object(
                   'schema', 'public',
                   'table', p_tabla,
                   'type', p_tipo,
                   'commit_timestamp', to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                   'tenant_id', p_tenant,
                   'record', p_record,
                   'old_record', p_old)::text AS texto
    )
    SELECT CASE
        WHEN octet_length(texto) <= 7900 THEN texto
        ELSE json_build_object(
                 'schema', 'public',
                 'table', p_tabla,
                 'type', p_tipo,
                 'commit_timestamp', to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'tenant_id', p_tenant,
                 'record', CASE WHEN p_record IS NOT NULL
                                THEN json_build_object('id', p_record -> 'id', 'tenant_id', p_record -> 'tenant_id') END,
                 'old_record', CASE WHEN p_old IS NOT NULL
                                    THEN json_build_object('id', p_old -> 'id', 'tenant_id', p_old -> 'tenant_id') END,
                 'truncated', true)::text
    END
    FROM completo
$$;

-- Rows are rendered in UTC whatever the session's time zone.
CREATE FUNCTION privado.realtime_notify() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET timezone = 'UTC' AS $$
DECLARE
    v_record json;
    v_old    json;
BEGIN
    IF TG_OP <> 'DELETE' THEN
        v_record := row_to_json(NEW);
    END IF;
    IF TG_OP <> 'INSERT' THEN
        v_old := row_to_json(OLD);
    END IF;
    PERFORM pg_notify('realtime_changes',
        privado.realtime_payload(TG_TABLE_NAME, TG_OP,
                                 coalesce(v_record ->> 'tenant_id', v_old ->> 'tenant_id')::uuid,
                                 v_record, v_old));
    RETURN NULL;
END
$$;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['citas', 'ventas', 'movimientos_inventario', 'compras_insumos',
                             'gastos_mensuales', 'gastos_dia'] LOOP
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON public.%I '
                       'FOR EACH ROW EXECUTE FUNCTION privado.realtime_notify()', t || '_realtime', t);
    END LOOP;
END
$$;
