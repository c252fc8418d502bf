/*
 * Gives the customers module one constant for each backend name, so a misspelt name fails to
 * compile instead of reaching the backend as an unknown key. Each constant is spelt like its text.
 * A name that several tables share is declared once, under the first group that needs it, because
 * a second definition in the namespace would not compile. Being inline, each is a single object
 * however many sources include it.
 */
#pragma once

// The backend's table, column and parameter names that the customers module reads and writes,
// exactly as stored.
namespace Customers::Wire {

// clientes
inline constexpr char id[] = "id";
inline constexpr char tenant_id[] = "tenant_id";
inline constexpr char nombre[] = "nombre";
inline constexpr char telefono[] = "telefono";
inline constexpr char email[] = "email";
inline constexpr char limite_credito[] = "limite_credito";
inline constexpr char saldo_credito[] = "saldo_credito";
inline constexpr char puntos[] = "puntos";
// Differs by one letter from `activa` below; the two are separate texts, and mixing them up still
// compiles.
inline constexpr char activo[] = "activo";

// cliente_membresias, ventas, citas
inline constexpr char cliente_id[] = "cliente_id";
// Shared by the tables of this group, so changing its text changes the key for all of them.
inline constexpr char estado[] = "estado";
inline constexpr char sesiones_restantes[] = "sesiones_restantes";
inline constexpr char fecha_fin[] = "fecha_fin";
inline constexpr char membresias[] = "membresias";
inline constexpr char creado_en[] = "creado_en";
inline constexpr char total[] = "total";
// Three similar names live here: `fecha_inicio`, `hora_inicio` and plain `inicio`. Each is its own
// key and none stands in for another.
inline constexpr char fecha_inicio[] = "fecha_inicio";
inline constexpr char servicios[] = "servicios";
inline constexpr char cancelada[] = "cancelada";

// citas, recursos, disponibilidad_recurso, servicios
inline constexpr char citas[] = "citas";
inline constexpr char recursos[] = "recursos";
inline constexpr char disponibilidad_recurso[] = "disponibilidad_recurso";
inline constexpr char sucursal_id[] = "sucursal_id";
inline constexpr char recurso_id[] = "recurso_id";
inline constexpr char servicio_id[] = "servicio_id";
inline constexpr char notas[] = "notas";
inline constexpr char tipo[] = "tipo";
inline constexpr char dia_semana[] = "dia_semana";
inline constexpr char hora_inicio[] = "hora_inicio";
inline constexpr char hora_fin[] = "hora_fin";
inline constexpr char precio[] = "precio";
inline constexpr char categoria[] = "categoria";
inline constexpr char duracion_minutos[] = "duracion_minutos";
inline constexpr char servicios_cubiertos[] = "servicios_cubiertos";
// The plural; the singular `cliente` further down is a different key.
inline constexpr char clientes[] = "clientes";
inline constexpr char importe[] = "importe";
inline constexpr char pendiente[] = "pendiente";
inline constexpr char confirmada[] = "confirmada";
inline constexpr char en_curso[] = "en_curso";
inline constexpr char completada[] = "completada";
inline constexpr char no_show[] = "no_show";
inline constexpr char activa[] = "activa";
// disponibilidad's answer
inline constexpr char inicio[] = "inicio";
inline constexpr char fin[] = "fin";
inline constexpr char recurso_nombre[] = "recurso_nombre";
// The p_ prefix marks a function's parameter: `p_servicio_id` goes into a call, while
// `servicio_id` is the stored name.
inline constexpr char p_servicio_id[] = "p_servicio_id";
inline constexpr char p_fecha[] = "p_fecha";
// the business's configuration
inline constexpr char anticipo_citas[] = "anticipo_citas";
inline constexpr char agenda[] = "agenda";
inline constexpr char etiquetas[] = "etiquetas";
inline constexpr char cliente[] = "cliente";

// abonar_cliente
inline constexpr char p_cliente_id[] = "p_cliente_id";
inline constexpr char p_monto[] = "p_monto";
inline constexpr char p_caja_id[] = "p_caja_id";

// the public booking page's functions
inline constexpr char p_tenant_id[] = "p_tenant_id";
inline constexpr char p_recurso_id[] = "p_recurso_id";
inline constexpr char p_inicio[] = "p_inicio";
inline constexpr char p_nombre[] = "p_nombre";
inline constexpr char p_telefono[] = "p_telefono";
inline constexpr char p_email[] = "p_email";
inline constexpr char p_reto[] = "p_reto";
inline constexpr char p_solucion[] = "p_solucion";
inline constexpr char semilla[] = "semilla";
inline constexpr char dificultad[] = "dificultad";

} // namespace Customers::Wire
