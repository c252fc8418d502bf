#pragma once

// The keys of the `ticket` section of the business configuration, exactly as stored.
namespace Sale::Wire {

inline constexpr char ticket[] = "ticket";
inline constexpr char encabezado[] = "encabezado";
inline constexpr char pie[] = "pie";
inline constexpr char ancho[] = "ancho";
inline constexpr char letra[] = "letra";
inline constexpr char fecha[] = "fecha";
inline constexpr char folio[] = "folio";
inline constexpr char cliente[] = "cliente";
inline constexpr char formas_pago[] = "formas_pago";

} // namespace Sale::Wire
