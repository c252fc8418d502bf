/*
 * Holds the keys, status values and function names of the cash shifts as character arrays, so the
 * code that reads a row and the code that sends a request spell them alike. The strings are
 * matched exactly: a changed letter still compiles, but the lookup finds nothing.
 */
#pragma once

// The backend's names that the cash shifts read and send, exactly as stored.
namespace Sale::Wire {

inline constexpr char turnos[] = "turnos";
inline constexpr char ventas[] = "ventas";
inline constexpr char promociones[] = "promociones";
inline constexpr char estado[] = "estado";
inline constexpr char abierto[] = "abierto";
// This and `cancelada` are values compared with the text under `estado`, not keys of a row.
inline constexpr char completada[] = "completada";
inline constexpr char cancelada[] = "cancelada";
inline constexpr char caja_id[] = "caja_id";
inline constexpr char turno_id[] = "turno_id";
inline constexpr char tenant_id[] = "tenant_id";
// This and `abierto_en` hold ISO date text, which the screen turns into local time.
inline constexpr char creado_en[] = "creado_en";
inline constexpr char abierto_en[] = "abierto_en";
inline constexpr char fondo_inicial[] = "fondo_inicial";
inline constexpr char total[] = "total";
inline constexpr char cambio[] = "cambio";
inline constexpr char clientes[] = "clientes";
inline constexpr char venta_detalle[] = "venta_detalle";
inline constexpr char venta_pagos[] = "venta_pagos";
inline constexpr char resumen[] = "resumen";
// Same text as `ventas`, but read as a count inside `resumen`.
inline constexpr char ventas_count[] = "ventas";
inline constexpr char canceladas[] = "canceladas";
inline constexpr char total_vendido[] = "total_vendido";
inline constexpr char pagos_por_metodo[] = "pagos_por_metodo";
inline constexpr char ganancia_estimada[] = "ganancia_estimada";
// This and the two names after it are read beside `resumen` in the closing answer, not inside it.
inline constexpr char efectivo_esperado[] = "efectivo_esperado";
inline constexpr char efectivo_contado[] = "efectivo_contado";
inline constexpr char diferencia[] = "diferencia";

inline constexpr char abrir_turno[] = "abrir_turno";
inline constexpr char cerrar_turno[] = "cerrar_turno";
inline constexpr char cancelar_venta[] = "cancelar_venta";
inline constexpr char p_caja_id[] = "p_caja_id";
inline constexpr char p_fondo_inicial[] = "p_fondo_inicial";
inline constexpr char p_turno_id[] = "p_turno_id";
inline constexpr char p_efectivo_contado[] = "p_efectivo_contado";
inline constexpr char p_venta_id[] = "p_venta_id";
inline constexpr char p_motivo[] = "p_motivo";

// The device-only map from sale id to the picture of its transfer proof.
inline constexpr char comprobantes_transferencia[] = "comprobantes_transferencia";

} // namespace Sale::Wire
