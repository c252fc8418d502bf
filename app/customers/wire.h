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
inline constexpr char activo[] = "activo";

// cliente_membresias, ventas, citas
inline constexpr char cliente_id[] = "cliente_id";
inline constexpr char estado[] = "estado";
inline constexpr char sesiones_restantes[] = "sesiones_restantes";
inline constexpr char fecha_fin[] = "fecha_fin";
inline constexpr char membresias[] = "membresias";
inline constexpr char creado_en[] = "creado_en";
inline constexpr char total[] = "total";
inline constexpr char fecha_inicio[] = "fecha_inicio";
inline constexpr char servicios[] = "servicios";
inline constexpr char cancelada[] = "cancelada";

// the business's configuration
inline constexpr char etiquetas[] = "etiquetas";
inline constexpr char cliente[] = "cliente";

// abonar_cliente
inline constexpr char p_cliente_id[] = "p_cliente_id";
inline constexpr char p_monto[] = "p_monto";
inline constexpr char p_caja_id[] = "p_caja_id";

} // namespace Customers::Wire
