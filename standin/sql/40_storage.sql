-- Storage confinement: an object name "<tenant_id>/<file>" is reachable by members of that
-- business (any role) and by operators.

-- True when the first path segment of p_name is a business where the caller has a role. A segment
-- that is no uuid, or names no business, gives false (never an error).
CREATE FUNCTION storage.puede_acceder(p_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT coalesce((
        SELECT privado.mi_rol(t.id) IS NOT NULL
          FROM public.tenants t
         WHERE t.id = privado.uuid_o_nulo(split_part(p_name, '/', 1))), false)
$$;

CREATE POLICY objetos_leer ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'fotos-catalogo' AND storage.puede_acceder(name));
CREATE POLICY objetos_alta ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'fotos-catalogo' AND storage.puede_acceder(name));
CREATE POLICY objetos_cambio ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'fotos-catalogo' AND storage.puede_acceder(name))
    WITH CHECK (bucket_id = 'fotos-catalogo' AND storage.puede_acceder(name));
CREATE POLICY objetos_baja ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id = 'fotos-catalogo' AND storage.puede_acceder(name));
