-- Functions that act on a business as a whole: its business type and its deletion.

-- Sets the business type and switches on the modules of its template. Modules that are on stay
-- on, modules the template leaves out stay as they are, and every other key of the configuration
-- is kept. A configuration whose modulos is not an object gets one with the template's modules.
CREATE FUNCTION public.cambiar_giro(p_tenant_id uuid, p_giro text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_plantilla jsonb;
    v_encender  jsonb;
BEGIN
    PERFORM privado.exigir_sesion();
    PERFORM privado.exigir_rol(p_tenant_id, ARRAY['admin'], 'Solo el correo maestro cambia el giro del negocio.');
    SELECT g.modulos INTO v_plantilla FROM public.giros g WHERE g.codigo = p_giro AND g.activo;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'Elige un giro válido.';
    END IF;
    SELECT coalesce(jsonb_object_agg(m.key, true), '{}'::jsonb) INTO v_encender
      FROM jsonb_each(CASE WHEN jsonb_typeof(v_plantilla) = 'object' THEN v_plantilla ELSE '{}'::jsonb END) AS m
     WHERE m.value = 'true'::jsonb;

    UPDATE public.tenants t
       SET giro_negocio   = p_giro,
           modelo_negocio = NULL,
           configuracion  = t.configuracion || jsonb_build_object('modulos',
                                CASE WHEN jsonb_typeof(t.configuracion -> 'modulos') = 'object'
                                     THEN t.configuracion -> 'modulos' ELSE '{}'::jsonb END || v_encender)
     WHERE t.id = p_tenant_id;
END
$$;

-- Deletes a business softly: it leaves every list of businesses and every member loses access,
-- while its rows and stored files are kept. Only the owner of the business may do it, and only
-- with a password sign-in of the last five minutes: a device left signed in, or a sign-in by an
-- e-mailed code, does not prove who is at the keyboard. The session's sign-in methods travel in
-- the token's amr claim, with the moment of each sign-in; a refreshed token keeps them.
CREATE FUNCTION public.eliminar_negocio(p_tenant_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_uid uuid := privado.exigir_sesion();
BEGIN
    PERFORM privado.exigir_rol(p_tenant_id, ARRAY['admin'], 'Solo el titular del negocio puede eliminarlo.');
    IF NOT EXISTS (SELECT 1 FROM public.tenant_usuarios tu
                    WHERE tu.tenant_id = p_tenant_id AND tu.usuario_id = v_uid AND tu.titular) THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'Solo el titular del negocio puede eliminarlo.';
    END IF;
    IF NOT EXISTS (SELECT 1
                     FROM jsonb_array_elements(CASE WHEN jsonb_typeof(auth.jwt() -> 'amr') = 'array'
                                                    THEN auth.jwt() -> 'amr' ELSE '[]'::jsonb END) AS m
                    WHERE m ->> 'method' = 'password'
                      AND CASE WHEN jsonb_typeof(m -> 'timestamp') = 'number'
                               THEN (m ->> 'timestamp')::numeric END
                          > extract(epoch FROM now()) - 300) THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = 'Vuelve a escribir tu contraseña para eliminar el negocio.';
    END IF;
    UPDATE public.tenants SET eliminado_en = now() WHERE id = p_tenant_id AND eliminado_en IS NULL;
END
$$;
