/*
 * Reads the public schema from the Postgres catalogue into a SchemaCache with three queries:
 * relations with their columns, foreign keys between them, and functions. load_schema_cache turns
 * the rows into structs by column position, so a select list and the code that reads it must
 * change together. The lookups then work from memory and return null for names the catalogue did
 * not show.
 */
#include "rest/schema_cache.h"

#include "core/json.h"
#include "db/connection.h"

namespace standin {
namespace {

// Takes tables, views and partitioned tables ('r', 'v', 'p'); attnum above 0 leaves out system
// columns such as ctid. The order by is needed by load_schema_cache, which groups neighbouring
// rows by relation name.
constexpr const char* RELATIONS_SQL = R"sql(
select c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
from pg_class c
join pg_namespace n on n.oid = c.relnamespace
join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
where n.nspname = 'public' and c.relkind in ('r', 'v', 'p')
order by c.relname, a.attnum)sql";

// Single-column foreign keys, each end named by the public relation that shows it: the table
// itself, or a view of the schema public that selects the key column under the same name.
constexpr const char* RELATIONSHIPS_SQL = R"sql(
with keys as (
  select k.conname, sn.nspname as from_schema, s.relname as from_table, sa.attname as from_column,
         tn.nspname as to_schema, t.relname as to_table, ta.attname as to_column
  from pg_constraint k
  join pg_class s on s.oid = k.conrelid join pg_namespace sn on sn.oid = s.relnamespace
  join pg_class t on t.oid = k.confrelid join pg_namespace tn on tn.oid = t.relnamespace
  join pg_attribute sa on sa.attrelid = k.conrelid and sa.attnum = k.conkey[1]
  join pg_attribute ta on ta.attrelid = k.confrelid and ta.attnum = k.confkey[1]
  where k.contype = 'f' and cardinality(k.conkey) = 1
),
shown as (
  select n.nspname as table_schema, c.relname as table_name, c.relname as relation, a.attname as column_name
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
  join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
  where n.nspname = 'public' and c.relkind in ('r', 'p')
  union
  -- Columns of the stored tables that a public view selects, by the view's rewrite rule.
  select tn.nspname, t.relname, v.relname, a.attname
  from pg_rewrite r
  join pg_class v on v.oid = r.ev_class and v.relkind = 'v'
  join pg_namespace vn on vn.oid = v.relnamespace and vn.nspname = 'public'
  join pg_depend d on d.classid = 'pg_rewrite'::regclass and d.objid = r.oid
    and d.refclassid = 'pg_class'::regclass and d.refobjsubid > 0 and d.refobjid <> v.oid
  join pg_class t on t.oid = d.refobjid join pg_namespace tn on tn.oid = t.relnamespace
  join pg_attribute a on a.attrelid = t.oid and a.attnum = d.refobjsubid
  join pg_attribute va on va.attrelid = v.oid and va.attname = a.attname and not va.attisdropped
)
select k.conname, f.relation, k.from_column, t.relation, k.to_column
from keys k
join shown f on f.table_schema = k.from_schema and f.table_name = k.from_table and f.column_name = k.from_column
join shown t on t.table_schema = k.to_schema and t.table_name = k.to_table and t.column_name = k.to_column
order by 1, 2, 4)sql";

// Postgres leaves proallargtypes and proargmodes null when a function has input arguments only, so
// the first falls back to proargtypes and the second to an array of 'i'. Modes i, b and v keep the
// arguments a caller passes and drop output ones. prokind 'f' leaves out procedures, aggregates
// and window functions. The arguments come as one JSON text so that a function stays one row.
constexpr const char* FUNCTIONS_SQL = R"sql(
select p.proname, p.proretset,
  coalesce((
    select json_agg(json_build_object('name', a.name, 'type', format_type(a.type, null)) order by a.position)
    from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames,
                coalesce(p.proargmodes, array_fill('i'::"char", array[p.pronargs::int])))
         with ordinality as a(type, name, mode, position)
    where a.mode in ('i', 'b', 'v')), '[]')::text
from pg_proc p join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'public' and p.prokind = 'f' and p.prorettype <> 'trigger'::regtype
order by p.proname)sql";

}  // namespace

// The pointer aims into the columns vector and is valid while the cache is neither changed nor
// destroyed.
const ColumnInfo* RelationInfo::column(const std::string& n) const {
  for (const auto& c : columns)
    if (c.name == n) return &c;
  return nullptr;
}

const RelationInfo* SchemaCache::relation(const std::string& name) const {
  for (const auto& r : relations)
    if (r.name == name) return &r;
  return nullptr;
}

const FunctionInfo* SchemaCache::function(const std::string& name) const {
  for (const auto& f : functions)
    if (f.name == name) return &f;
  return nullptr;
}

// The first query that fails ends the load with its error, so no half-filled cache is returned.
Result<SchemaCache> load_schema_cache(db::Connection& conn) {
  SchemaCache cache;
  auto relations = conn.query(RELATIONS_SQL);
  if (!relations) return relations.error();
  for (size_t r = 0; r < relations->values.size(); ++r) {
    std::string name = relations->text(r, 0);
    // A changed name starts a new relation: the rows (a, id), (a, name), (b, id) give a with two
    // columns and b with one.
    if (cache.relations.empty() || cache.relations.back().name != name) cache.relations.push_back({name, {}});
    cache.relations.back().columns.push_back({relations->text(r, 1), relations->text(r, 2)});
  }
  auto relationships = conn.query(RELATIONSHIPS_SQL);
  if (!relationships) return relationships.error();
  // The five columns fill Relationship in its field order: constraint, from, from_column, to,
  // to_column.
  for (size_t r = 0; r < relationships->values.size(); ++r)
    cache.relationships.push_back({relationships->text(r, 0), relationships->text(r, 1), relationships->text(r, 2),
                                   relationships->text(r, 3), relationships->text(r, 4)});
  auto functions = conn.query(FUNCTIONS_SQL);
  if (!functions) return functions.error();
  for (size_t r = 0; r < functions->values.size(); ++r) {
    // Booleans arrive as text, with t for true.
    FunctionInfo fn{functions->text(r, 0), {}, functions->text(r, 1) == "t"};
    auto args = parse_json(functions->text(r, 2));
    if (args)
      for (const auto& a : *args) fn.args.push_back({json_text(a, "name"), json_text(a, "type")});
    cache.functions.push_back(std::move(fn));
  }
  return cache;
}

}  // namespace standin
