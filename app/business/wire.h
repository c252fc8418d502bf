#pragma once

// The backend's table, column and parameter names and the local-store keys that the business
// administration reads and writes, exactly as stored.
namespace Business::Wire {

// gastos_mensuales, gastos_dia, compras_insumos
inline constexpr char monthlyExpenses[] = "gastos_mensuales";
inline constexpr char dailyExpenses[] = "gastos_dia";
inline constexpr char supplyPurchases[] = "compras_insumos";
inline constexpr char id[] = "id";
inline constexpr char tenant_id[] = "tenant_id";
inline constexpr char grupo[] = "grupo";
inline constexpr char concepto[] = "concepto";
inline constexpr char nombre[] = "nombre";
inline constexpr char monto[] = "monto";
inline constexpr char notas[] = "notas";
inline constexpr char comentario[] = "comentario";
inline constexpr char desde[] = "desde";
inline constexpr char hasta[] = "hasta";
inline constexpr char creado_en[] = "creado_en";
inline constexpr char rpcChangeMonthly[] = "cambiar_gasto_mensual";
inline constexpr char rpcRemoveMonthly[] = "quitar_gasto_mensual";

// the service operator's console (admin_tenants rows and the functions' parameters)
inline constexpr char rpcAllBusinesses[] = "admin_tenants";
inline constexpr char rpcOpenAsOperator[] = "admin_negocio";
inline constexpr char rpcUpdateBusiness[] = "admin_actualizar_tenant";
inline constexpr char giro_negocio[] = "giro_negocio";
inline constexpr char activo[] = "activo";
inline constexpr char usuarios[] = "usuarios";
inline constexpr char clientes[] = "clientes";
inline constexpr char ventas_30d[] = "ventas_30d";
inline constexpr char ultima_venta[] = "ultima_venta";
inline constexpr char p_tenant_id[] = "p_tenant_id";
inline constexpr char p_plan[] = "p_plan";
inline constexpr char p_activo[] = "p_activo";

// tenant_usuarios and the team functions
inline constexpr char memberships[] = "tenant_usuarios";
inline constexpr char usuario_id[] = "usuario_id";
inline constexpr char rol[] = "rol";
inline constexpr char email[] = "email";
inline constexpr char titular[] = "titular";
inline constexpr char rpcMembers[] = "miembros";
inline constexpr char rpcAddMember[] = "agregar_miembro";
inline constexpr char fnUsers[] = "usuarios";

// the money panels of the businesses screen and the tables whose changes move their figures
inline constexpr char rpcBalance[] = "balance_negocios";
inline constexpr char rpcMonthlyNet[] = "neto_mensual";
inline constexpr char balanceChannel[] = "balance";
inline constexpr char monthlyNetChannel[] = "neto_mensual";
inline constexpr const char *moneyTables[] = {"ventas", "movimientos_inventario", "compras_insumos",
                                              "gastos_mensuales", "gastos_dia"};

// Local-store keys of the expense photos (row key -> picture reference).
inline constexpr char monthlyPhotosKey[] = "fotos_gastos_mensuales";
inline constexpr char dailyPhotosKey[] = "fotos_gastos_dia";
inline constexpr char supplyPhotosKey[] = "fotos_insumos";

} // namespace Business::Wire
