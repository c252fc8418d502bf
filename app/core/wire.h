#pragma once

// The backend's function, parameter and role names and the local-store keys that more than one
// place of core uses, exactly as the backend and the store hold them.
namespace Core::Wire {

// Roles of a member in a business (the `rol` of a business row).
inline constexpr char roleAdmin[] = "admin";
inline constexpr char roleManager[] = "gerente";

// Backend functions and their parameters.
inline constexpr char rpcMyBusinesses[] = "mis_negocios";
inline constexpr char rpcIsOperator[] = "es_saas_admin";
inline constexpr char rpcCreateBusiness[] = "crear_tenant";
inline constexpr char paramName[] = "p_nombre";
inline constexpr char paramBusinessType[] = "p_giro";

// Local-store keys.
inline constexpr char pendingSalesKey[] = "outbox:pendientes"; // the offline sale queue

} // namespace Core::Wire
