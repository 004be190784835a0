// The schema cache: tables, columns, foreign keys and functions of schema public, read from the
// catalog. Every identifier that arrives in a URL is checked against it before it reaches SQL.
import { admin } from "./common.ts";

export interface Column {
  name: string;
  type: string; // format_type(), usable in a cast
  udt: string; // pg_type.typname, as realtime reports it
  nullable: boolean;
  hasDefault: boolean;
}

export interface Table {
  schema: string;
  name: string;
  columns: Map<string, Column>;
  columnOrder: string[];
  primaryKey: string[];
  replicaFull: boolean;
  insertable: boolean;
}

export interface ForeignKey {
  name: string;
  table: string;
  columns: string[];
  refTable: string;
  refColumns: string[];
}

export interface FnArg {
  name: string;
  type: string;
  hasDefault: boolean;
}

export interface Fn {
  name: string;
  args: FnArg[];
  returnsSet: boolean;
  returnType: string;
  returnsVoid: boolean;
  returnsComposite: boolean;
  compositeTable: string | null;
  volatile: boolean;
}

export interface SchemaCache {
  tables: Map<string, Table>;
  foreignKeys: ForeignKey[];
  functions: Map<string, Fn[]>;
}

export let cache: SchemaCache = { tables: new Map(), foreignKeys: [], functions: new Map() };

export async function loadSchema(): Promise<void> {
  const tables = new Map<string, Table>();
  const rels = await admin.query(`
    select c.oid, c.relname, c.relkind, c.relreplident
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')`);
  const cols = await admin.query(`
    select c.relname, a.attname, format_type(a.atttypid, a.atttypmod) as type, t.typname as udt,
           not a.attnotnull as nullable, a.atthasdef as has_default
    from pg_attribute a
    join pg_class c on c.oid = a.attrelid
    join pg_namespace n on n.oid = c.relnamespace
    join pg_type t on t.oid = a.atttypid
    where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f') and a.attnum > 0 and not a.attisdropped
    order by c.relname, a.attnum`);
  const pks = await admin.query(`
    select c.relname, array_agg(a.attname::text order by k.ord) as cols
    from pg_constraint con
    join pg_class c on c.oid = con.conrelid
    join pg_namespace n on n.oid = c.relnamespace
    cross join lateral unnest(con.conkey) with ordinality as k(attnum, ord)
    join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
    where n.nspname = 'public' and con.contype = 'p'
    group by c.relname`);
  for (const r of rels.rows) {
    tables.set(r.relname, {
      schema: "public", name: r.relname, columns: new Map(), columnOrder: [], primaryKey: [],
      replicaFull: r.relreplident === "f", insertable: r.relkind !== "m",
    });
  }
  for (const c of cols.rows) {
    const t = tables.get(c.relname);
    if (!t) continue;
    t.columns.set(c.attname, { name: c.attname, type: c.type, udt: c.udt, nullable: c.nullable, hasDefault: c.has_default });
    t.columnOrder.push(c.attname);
  }
  for (const p of pks.rows) {
    const t = tables.get(p.relname);
    if (t) t.primaryKey = p.cols;
  }
  const fks = await admin.query(`
    select con.conname, c.relname as tbl, r.relname as ref,
           (select array_agg(a.attname::text order by k.ord) from unnest(con.conkey) with ordinality k(attnum, ord)
              join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum) as cols,
           (select array_agg(a.attname::text order by k.ord) from unnest(con.confkey) with ordinality k(attnum, ord)
              join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.attnum) as refcols
    from pg_constraint con
    join pg_class c on c.oid = con.conrelid join pg_namespace n on n.oid = c.relnamespace
    join pg_class r on r.oid = con.confrelid join pg_namespace rn on rn.oid = r.relnamespace
    where con.contype = 'f' and n.nspname = 'public' and rn.nspname = 'public'`);
  const foreignKeys: ForeignKey[] = fks.rows.map((f) => ({
    name: f.conname, table: f.tbl, columns: f.cols, refTable: f.ref, refColumns: f.refcols,
  }));
  const fns = await admin.query(`
    select p.proname, p.proretset, p.provolatile, p.pronargs, p.pronargdefaults,
           coalesce(p.proargnames, '{}') as argnames,
           coalesce(p.proargmodes::text[], '{}') as argmodes,
           (select array_agg(format_type(t, null) order by i)
              from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality u(t, i)) as argtypes,
           format_type(p.prorettype, null) as rettype,
           rt.typtype as rettyptype,
           (select rc.relname from pg_class rc join pg_namespace rn on rn.oid = rc.relnamespace
             where rc.oid = rt.typrelid and rn.nspname = 'public') as rettable
    from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace
    join pg_type rt on rt.oid = p.prorettype
    where n.nspname = 'public' and p.prokind in ('f', 'p')`);
  const functions = new Map<string, Fn[]>();
  for (const f of fns.rows) {
    const names: string[] = f.argnames;
    const modes: string[] = f.argmodes;
    const types: string[] = f.argtypes ?? [];
    const args: FnArg[] = [];
    const inputIdx: number[] = [];
    types.forEach((_t, i) => {
      const mode = modes[i] ?? "i";
      if (mode === "i" || mode === "b" || mode === "v") inputIdx.push(i);
    });
    inputIdx.forEach((i, k) => {
      args.push({
        name: names[i] ?? "",
        type: types[i],
        hasDefault: k >= inputIdx.length - f.pronargdefaults,
      });
    });
    const fn: Fn = {
      name: f.proname,
      args,
      returnsSet: f.proretset,
      returnType: f.rettype,
      returnsVoid: f.rettype === "void",
      returnsComposite: f.rettyptype === "c" || f.rettype === "record",
      compositeTable: f.rettable,
      volatile: f.provolatile === "v",
    };
    const list = functions.get(fn.name) ?? [];
    list.push(fn);
    functions.set(fn.name, list);
  }
  cache = { tables, foreignKeys, functions };
}
