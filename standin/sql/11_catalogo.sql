-- Catalog: products, services, plans, categories, promotions, stock and stock movements.

CREATE TABLE public.productos (
    id                uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id         uuid        NOT NULL REFERENCES public.tenants (id),
    nombre            text        NOT NULL CONSTRAINT productos_nombre_largo CHECK (char_length(nombre) <= 120),
    codigo_barras     text        CONSTRAINT productos_codigo_barras_largo CHECK (char_length(codigo_barras) <= 64),
    sku               text        CONSTRAINT productos_sku_largo CHECK (char_length(sku) <= 64),
    descripcion       text        CONSTRAINT productos_descripcion_largo CHECK (char_length(descripcion) <= 500),
    categoria         text        CONSTRAINT productos_categoria_largo CHECK (char_length(categoria) <= 60),
    unidad            text        NOT NULL DEFAULT 'pieza',
    precio            numeric     NOT NULL DEFAULT 0 CONSTRAINT productos_precio_no_negativo CHECK (precio >= 0),
    costo             numeric     CONSTRAINT productos_costo_no_negativo CHECK (costo >= 0),
    existencia_minima numeric     DEFAULT 0,
    inventariable     boolean     NOT NULL DEFAULT true,
    atributos         jsonb       NOT NULL DEFAULT '{}'
        CONSTRAINT productos_atributos_objeto CHECK (jsonb_typeof(atributos) = 'object'),
    activo            boolean     NOT NULL DEFAULT true,
    creado_en         timestamptz NOT NULL DEFAULT now(),
    actualizado_en    timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX productos_tenant_id ON public.productos (tenant_id, id);
CREATE INDEX productos_tenant_actualizado ON public.productos (tenant_id, actualizado_en, id);
CREATE INDEX productos_codigo_barras ON public.productos (tenant_id, codigo_barras);

CREATE TABLE public.servicios (
    id               uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id        uuid        NOT NULL REFERENCES public.tenants (id),
    nombre           text        NOT NULL CONSTRAINT servicios_nombre_largo CHECK (char_length(nombre) <= 120),
    descripcion      text        CONSTRAINT servicios_descripcion_largo CHECK (char_length(descripcion) <= 500),
    categoria        text        CONSTRAINT servicios_categoria_largo CHECK (char_length(categoria) <= 60),
    duracion_minutos integer     CONSTRAINT servicios_duracion_positiva CHECK (duracion_minutos > 0),
    precio           numeric     NOT NULL DEFAULT 0 CONSTRAINT servicios_precio_no_negativo CHECK (precio >= 0),
    atributos        jsonb       NOT NULL DEFAULT '{}'
        CONSTRAINT servicios_atributos_objeto CHECK (jsonb_typeof(atributos) = 'object'),
    color            text,
    activo           boolean     NOT NULL DEFAULT true,
    creado_en        timestamptz NOT NULL DEFAULT now(),
    actualizado_en   timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX servicios_tenant_id ON public.servicios (tenant_id, id);
CREATE INDEX servicios_tenant_actualizado ON public.servicios (tenant_id, actualizado_en, id);

-- Stock per product and branch. The one foreign key to productos (the embed in both directions).
CREATE TABLE public.inventario (
    producto_id    uuid        NOT NULL REFERENCES public.productos (id) ON DELETE CASCADE,
    sucursal_id    uuid        NOT NULL REFERENCES public.sucursales (id),
    tenant_id      uuid        NOT NULL REFERENCES public.tenants (id),
    existencia     numeric     NOT NULL DEFAULT 0,
    actualizado_en timestamptz NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (producto_id, sucursal_id)
);
CREATE INDEX inventario_sucursal_actualizado ON public.inventario (sucursal_id, actualizado_en, producto_id);
CREATE INDEX inventario_tenant ON public.inventario (tenant_id);

-- Deletion marks for the catalog delta; written only by the delete triggers below.
CREATE TABLE public.catalogo_borrados (
    id         uuid        NOT NULL,
    tenant_id  uuid        NOT NULL REFERENCES public.tenants (id),
    tabla      text        NOT NULL CONSTRAINT catalogo_borrados_tabla_valida CHECK (tabla IN ('productos', 'servicios')),
    borrado_en timestamptz NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (tabla, id)
);
CREATE INDEX catalogo_borrados_tenant ON public.catalogo_borrados (tenant_id, tabla, borrado_en);

CREATE TABLE public.movimientos_inventario (
    id             uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id      uuid        NOT NULL REFERENCES public.tenants (id),
    sucursal_id    uuid        NOT NULL REFERENCES public.sucursales (id),
    producto_id    uuid        NOT NULL REFERENCES public.productos (id) ON DELETE RESTRICT,
    tipo           text        NOT NULL CONSTRAINT movimientos_inventario_tipo_valido CHECK (tipo IN ('compra', 'ajuste')),
    cantidad       numeric     NOT NULL CONSTRAINT movimientos_inventario_cantidad_no_cero CHECK (cantidad <> 0),
    costo_unitario numeric     CONSTRAINT movimientos_inventario_costo_no_negativo CHECK (costo_unitario >= 0),
    nota           text        CONSTRAINT movimientos_inventario_nota_largo CHECK (char_length(nota) <= 200),
    usuario_id     uuid        DEFAULT auth.uid(),
    creado_en      timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT movimientos_inventario_compra_positiva CHECK (tipo <> 'compra' OR cantidad > 0),
    CONSTRAINT movimientos_inventario_ajuste_sin_costo CHECK (tipo <> 'ajuste' OR costo_unitario IS NULL)
);
CREATE INDEX movimientos_inventario_tenant ON public.movimientos_inventario (tenant_id, tipo, creado_en DESC);
CREATE INDEX movimientos_inventario_producto ON public.movimientos_inventario (producto_id);

CREATE TABLE public.membresias (
    id                  uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id           uuid        NOT NULL REFERENCES public.tenants (id),
    nombre              text        NOT NULL CONSTRAINT membresias_nombre_largo CHECK (char_length(nombre) <= 120),
    tipo                text,
    duracion_dias       integer     CONSTRAINT membresias_duracion_positiva CHECK (duracion_dias > 0),
    sesiones_incluidas  integer     CONSTRAINT membresias_sesiones_positivas CHECK (sesiones_incluidas > 0),
    precio              numeric     NOT NULL DEFAULT 0 CONSTRAINT membresias_precio_no_negativo CHECK (precio >= 0),
    servicios_cubiertos uuid[],
    activo              boolean     NOT NULL DEFAULT true,
    creado_en           timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX membresias_tenant ON public.membresias (tenant_id);

CREATE TABLE public.categorias (
    id        uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id uuid        NOT NULL REFERENCES public.tenants (id),
    nombre    text        NOT NULL CONSTRAINT categorias_nombre_largo CHECK (char_length(nombre) <= 60),
    activo    boolean     NOT NULL DEFAULT true,
    creado_en timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT categorias_tenant_nombre_unico UNIQUE (tenant_id, nombre)
);

CREATE TABLE public.promociones (
    id             uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tenant_id      uuid        NOT NULL REFERENCES public.tenants (id),
    nombre         text        NOT NULL CONSTRAINT promociones_nombre_largo CHECK (char_length(nombre) <= 80),
    tipo           text        NOT NULL
        CONSTRAINT promociones_tipo_valido CHECK (tipo IN ('porcentaje', 'precio', 'nxm', 'mayoreo', 'combo', 'lealtad')),
    valor          numeric,
    n              integer,
    m              integer,
    escalones      jsonb       NOT NULL DEFAULT '[]'
        CONSTRAINT promociones_escalones_lista CHECK (jsonb_typeof(escalones) = 'array'),
    aplica         text        NOT NULL DEFAULT 'todo'
        CONSTRAINT promociones_aplica_valido CHECK (aplica IN ('todo', 'producto', 'servicio', 'categoria')),
    objetivos      text[]      NOT NULL DEFAULT '{}',
    fecha_inicio   date        NOT NULL,
    fecha_fin      date        NOT NULL,
    dias           smallint[],
    hora_inicio    time,
    hora_fin       time,
    activa         boolean     NOT NULL DEFAULT true,
    creado_en      timestamptz NOT NULL DEFAULT now(),
    actualizado_en timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT promociones_fechas_validas CHECK (fecha_fin >= fecha_inicio),
    CONSTRAINT promociones_dias_validos CHECK (dias <@ ARRAY[1, 2, 3, 4, 5, 6, 7]::smallint[])
);
CREATE INDEX promociones_tenant ON public.promociones (tenant_id, fecha_fin);

-- ---------------------------------------------------------------------------------------------
-- Triggers

-- Deleting a product or service leaves a mark for the catalog delta; re-creating the same id
-- removes the mark again.
CREATE FUNCTION privado.marcar_borrado() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        INSERT INTO public.catalogo_borrados (id, tenant_id, tabla, borrado_en)
        VALUES (OLD.id, OLD.tenant_id, TG_TABLE_NAME, clock_timestamp())
        ON CONFLICT (tabla, id) DO UPDATE SET borrado_en = excluded.borrado_en, tenant_id = excluded.tenant_id;
    ELSE
        DELETE FROM public.catalogo_borrados WHERE tabla = TG_TABLE_NAME AND id = NEW.id;
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER productos_actualizado_en BEFORE INSERT OR UPDATE ON public.productos
    FOR EACH ROW EXECUTE FUNCTION privado.poner_actualizado_en();
CREATE TRIGGER zz_productos_negocio BEFORE UPDATE ON public.productos
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER productos_borrados AFTER INSERT OR DELETE ON public.productos
    FOR EACH ROW EXECUTE FUNCTION privado.marcar_borrado();
CREATE TRIGGER productos_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.productos
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER servicios_actualizado_en BEFORE INSERT OR UPDATE ON public.servicios
    FOR EACH ROW EXECUTE FUNCTION privado.poner_actualizado_en();
CREATE TRIGGER zz_servicios_negocio BEFORE UPDATE ON public.servicios
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER servicios_borrados AFTER INSERT OR DELETE ON public.servicios
    FOR EACH ROW EXECUTE FUNCTION privado.marcar_borrado();
CREATE TRIGGER servicios_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.servicios
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER inventario_actualizado_en BEFORE INSERT OR UPDATE ON public.inventario
    FOR EACH ROW EXECUTE FUNCTION privado.poner_actualizado_en();
CREATE TRIGGER zz_inventario_negocio BEFORE INSERT OR UPDATE ON public.inventario
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('producto_id:productos', 'sucursal_id:sucursales');

CREATE TRIGGER zz_movimientos_inventario_negocio BEFORE INSERT OR UPDATE ON public.movimientos_inventario
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio('producto_id:productos', 'sucursal_id:sucursales');

CREATE TRIGGER zz_membresias_negocio BEFORE UPDATE ON public.membresias
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER membresias_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.membresias
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER zz_categorias_negocio BEFORE UPDATE ON public.categorias
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER categorias_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.categorias
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();

CREATE TRIGGER promociones_actualizado_en BEFORE INSERT OR UPDATE ON public.promociones
    FOR EACH ROW EXECUTE FUNCTION privado.poner_actualizado_en();
CREATE TRIGGER zz_promociones_negocio BEFORE UPDATE ON public.promociones
    FOR EACH ROW EXECUTE FUNCTION privado.revisar_negocio();
CREATE TRIGGER promociones_auditoria AFTER INSERT OR UPDATE OR DELETE ON public.promociones
    FOR EACH ROW EXECUTE FUNCTION privado.auditar();
