-- Every number column of the stand-in's tables holds a finite number. PostgreSQL's numeric and
-- float8 take 'NaN' and '±Infinity', and NaN sorts above every number, so a check like
-- `precio >= 0` alone lets it through. Each column gets a check named <table>_<column>_finito.

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT c.table_schema, c.table_name, c.column_name
               FROM information_schema.columns c
               JOIN information_schema.tables t
                 ON t.table_schema = c.table_schema AND t.table_name = c.table_name
              WHERE t.table_type = 'BASE TABLE'
                AND c.table_schema IN ('public', 'privado')
                AND c.data_type IN ('numeric', 'double precision', 'real')
              ORDER BY 1, 2, 3 LOOP
        EXECUTE format('ALTER TABLE %I.%I ADD CONSTRAINT %I CHECK (%I <> ''NaN'' AND abs(%I) <= 1e308)',
                       r.table_schema, r.table_name, r.table_name || '_' || r.column_name || '_finito',
                       r.column_name, r.column_name);
    END LOOP;
END
$$;
