// manage-user: creates, blocks and unblocks sign-in accounts, moves workers between crews,
// gives them temporary passwords and deletes accounts created by mistake. Called by the
// "Usuarios y accesos" screen with the caller's session; it acts with the service key, so it
// checks the caller's rights itself before touching anything, and keeps `profiles` in step with
// the auth account.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';

const CORS_HEADERS: Record<string, string> = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'authorization, x-client-info, apikey, content-type, x-supabase-api-version',
  'Access-Control-Allow-Methods': 'POST, OPTIONS',
};

const ROLES = ['administrator', 'office', 'worker'] as const;
type Role = (typeof ROLES)[number];

// Long enough to mean "until an administrator or the office unblocks it".
const BLOCKED_BAN_DURATION = '876000h';
const MIN_PASSWORD_LENGTH = 10;
const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

interface Profile {
  id: string;
  username: string | null;
  role: Role;
  crew_id: string | null;
  active: boolean;
  blocked_by_administrator: boolean;
  must_change_password: boolean;
}

class Refusal extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

function reply(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { ...CORS_HEADERS, 'Content-Type': 'application/json; charset=utf-8' },
  });
}

// The same rule the application uses to turn a login name into the account's e-mail address.
function loginToEmailValue(login: string, domain: string): string {
  const value = login.trim().toLowerCase();
  if (value.includes('@')) return value;
  const local = Array.from(value, (ch) => (/^[a-z0-9-]$/.test(ch) ? ch : '-')).join('').replace(/-{2,}/g, '-');
  return `${local}@${domain}`;
}

function setting(name: string): string {
  const value = Deno.env.get(name)?.trim();
  if (!value) throw new Error(`falta la variable ${name}`);
  return value;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function describe(error: unknown): string {
  if (error && typeof error === 'object' && 'message' in error) return String((error as { message: unknown }).message);
  return String(error);
}

async function callerOf(req: Request, url: string, publishableKey: string, admin: SupabaseClient): Promise<Profile> {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(req.headers.get('Authorization') ?? '');
  if (!match) throw new Refusal(401, 'Sesión no iniciada.');
  const asCaller = createClient(url, publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
  const { data, error } = await asCaller.auth.getUser(match[1]);
  if (error || !data?.user) throw new Refusal(401, 'La sesión no es válida. Vuelve a iniciar sesión.');

  const caller = await profileOf(admin, data.user.id);
  if (!caller || !caller.active) throw new Refusal(403, 'Tu acceso no está activo.');
  if (caller.role !== 'administrator' && caller.role !== 'office') {
    throw new Refusal(403, 'No tienes permiso para gestionar accesos.');
  }
  return caller;
}

async function profileOf(admin: SupabaseClient, id: string): Promise<Profile | null> {
  const { data, error } = await admin
    .from('profiles')
    .select('id,username,role,crew_id,active,blocked_by_administrator,must_change_password')
    .eq('id', id)
    .maybeSingle();
  if (error) throw new Error(`no se pudo leer el perfil: ${error.message}`);
  return data as Profile | null;
}

async function targetOf(admin: SupabaseClient, body: Record<string, unknown>): Promise<Profile> {
  const id = text(body.target_user_id).trim();
  if (!UUID_PATTERN.test(id)) throw new Refusal(400, 'Falta el usuario o no es válido.');
  const target = await profileOf(admin, id);
  if (!target) throw new Refusal(404, 'El usuario no existe.');
  return target;
}

// The rights the user screen shows: nobody manages their own account; an office user manages
// only workers that an administrator has not blocked.
function requireManage(caller: Profile, target: Profile): void {
  if (caller.id === target.id) throw new Refusal(403, 'No puedes gestionar tu propio acceso.');
  if (caller.role === 'administrator') return;
  if (target.role !== 'worker') throw new Refusal(403, 'La oficina solo puede gestionar accesos de trabajador.');
  if (target.blocked_by_administrator) {
    throw new Refusal(403, 'Este acceso lo anuló un administrador; solo un administrador puede cambiarlo.');
  }
}

function requireManageWorker(caller: Profile, target: Profile): void {
  requireManage(caller, target);
  if (target.role !== 'worker') throw new Refusal(403, 'Esta acción solo se aplica a trabajadores.');
}

async function activeCrewId(admin: SupabaseClient, rawCode: unknown): Promise<{ id: string; code: string }> {
  const code = text(rawCode).trim().toUpperCase();
  if (!code) throw new Refusal(400, 'Indica el número de grupo.');
  const { data, error } = await admin.from('crews').select('id,code').eq('code', code).eq('active', true).maybeSingle();
  if (error) throw new Error(`no se pudo leer el grupo: ${error.message}`);
  if (!data) throw new Refusal(400, `No existe ningún grupo activo con el código ${code}.`);
  return data as { id: string; code: string };
}

async function updateProfile(admin: SupabaseClient, id: string, values: Partial<Profile>): Promise<void> {
  const { error } = await admin.from('profiles').update(values).eq('id', id);
  if (error) throw new Error(`no se pudo actualizar el perfil: ${error.message}`);
}

// The action has already happened when this runs; a failed audit write is logged rather than
// turned into a reported failure of an action that did take place.
async function audit(admin: SupabaseClient, caller: Profile, action: string, targetId: string,
                     oldData: unknown, newData: unknown): Promise<void> {
  const { error } = await admin.from('audit_logs').insert({
    actor_id: caller.id,
    actor_role: caller.role,
    action,
    entity_type: 'profiles',
    entity_id: targetId,
    old_data: oldData,
    new_data: newData,
  });
  if (error) console.error(`manage-user: audit of ${action} for ${targetId} failed: ${error.message}`);
}

function authFailure(what: string, error: { message?: string; code?: string; status?: number }): Error {
  if (error.code === 'weak_password' || error.status === 422) {
    return new Refusal(400, `${what}: la contraseña no es válida (${error.message ?? ''}).`);
  }
  return new Error(`${what}: ${error.message ?? 'error de autenticación'}`);
}

async function createAccount(admin: SupabaseClient, caller: Profile, body: Record<string, unknown>, domain: string) {
  const username = text(body.username).trim().toUpperCase();
  const password = text(body.password);
  if (!username || password.length < MIN_PASSWORD_LENGTH) throw new Refusal(400, 'Revisa el usuario y la contraseña.');
  const role = (body.role ?? 'worker') as Role;
  if (!ROLES.includes(role)) throw new Refusal(400, 'El nivel de acceso no es válido.');
  if (caller.role !== 'administrator' && role !== 'worker') {
    throw new Refusal(403, 'La oficina solo puede crear accesos de trabajador.');
  }
  const crew = role === 'worker' ? await activeCrewId(admin, body.crew_code) : null;

  const { data: existing, error: lookupError } = await admin.from('profiles').select('id').eq('username', username).limit(1);
  if (lookupError) throw new Error(`no se pudo comprobar el usuario: ${lookupError.message}`);
  if (existing && existing.length > 0) throw new Refusal(409, `Ya existe un acceso con el usuario ${username}.`);

  const email = loginToEmailValue(username, domain);
  const { data, error } = await admin.auth.admin.createUser({
    email,
    password,
    email_confirm: true,
    user_metadata: { username },
  });
  if (error || !data?.user) {
    if (error?.code === 'email_exists' || /already.*registered/i.test(error?.message ?? '')) {
      throw new Refusal(409, `Ya existe un acceso con el usuario ${username}.`);
    }
    throw authFailure('No se pudo crear el acceso', error ?? {});
  }

  const profile = {
    id: data.user.id,
    username,
    role,
    crew_id: crew?.id ?? null,
    active: true,
    blocked_by_administrator: false,
    must_change_password: true,
  };
  const { error: profileError } = await admin.from('profiles').upsert(profile, { onConflict: 'id' });
  if (profileError) {
    // An account without a profile could sign in but never load; take it back.
    await admin.auth.admin.deleteUser(data.user.id);
    throw new Error(`no se pudo guardar el perfil: ${profileError.message}`);
  }
  await audit(admin, caller, 'create_user', data.user.id, null,
    { username, email, role, crew_code: crew?.code ?? null });
  return { ok: true, user_id: data.user.id };
}

async function setActive(admin: SupabaseClient, caller: Profile, body: Record<string, unknown>) {
  const target = await targetOf(admin, body);
  requireManage(caller, target);
  if (typeof body.active !== 'boolean') throw new Refusal(400, 'Indica si el acceso queda activo o anulado.');
  const active = body.active;
  const blocked = caller.role === 'administrator' ? !active : target.blocked_by_administrator;

  const { error } = await admin.auth.admin.updateUserById(target.id, {
    ban_duration: active ? 'none' : BLOCKED_BAN_DURATION,
  });
  if (error) throw authFailure(active ? 'No se pudo activar el acceso' : 'No se pudo anular el acceso', error);
  try {
    await updateProfile(admin, target.id, { active, blocked_by_administrator: blocked });
  } catch (profileError) {
    // Keep the account and its profile saying the same thing.
    await admin.auth.admin.updateUserById(target.id, {
      ban_duration: target.active ? 'none' : BLOCKED_BAN_DURATION,
    });
    throw profileError;
  }
  await audit(admin, caller, 'set_active', target.id,
    { active: target.active, blocked_by_administrator: target.blocked_by_administrator },
    { active, blocked_by_administrator: blocked });
  return { ok: true };
}

async function changeCrew(admin: SupabaseClient, caller: Profile, body: Record<string, unknown>) {
  const target = await targetOf(admin, body);
  requireManageWorker(caller, target);
  const crew = await activeCrewId(admin, body.crew_code);
  await updateProfile(admin, target.id, { crew_id: crew.id });
  await audit(admin, caller, 'change_crew', target.id, { crew_id: target.crew_id }, { crew_id: crew.id, crew_code: crew.code });
  return { ok: true };
}

async function resetPassword(admin: SupabaseClient, caller: Profile, body: Record<string, unknown>) {
  const target = await targetOf(admin, body);
  requireManageWorker(caller, target);
  const password = text(body.temporary_password);
  if (password.length < MIN_PASSWORD_LENGTH) throw new Refusal(400, 'La contraseña temporal no es válida.');
  const { error } = await admin.auth.admin.updateUserById(target.id, { password });
  if (error) throw authFailure('No se pudo cambiar la contraseña', error);
  await updateProfile(admin, target.id, { must_change_password: true });
  // The password itself is never written anywhere.
  await audit(admin, caller, 'reset_password', target.id,
    { must_change_password: target.must_change_password }, { must_change_password: true });
  return { ok: true };
}

async function deleteAccount(admin: SupabaseClient, caller: Profile, body: Record<string, unknown>) {
  if (caller.role !== 'administrator') throw new Refusal(403, 'Solo un administrador puede borrar accesos.');
  const target = await targetOf(admin, body);
  requireManageWorker(caller, target);
  const { data: busy, error: activityError } = await admin.rpc('account_has_activity', { target_user_id: target.id });
  if (activityError) throw new Error(`no se pudo comprobar la actividad: ${activityError.message}`);
  if (busy !== false) {
    throw new Refusal(409,
      'El usuario ya tiene partes, archivos o actividad. Anula su acceso para conservar el historial.');
  }
  const { error } = await admin.auth.admin.deleteUser(target.id);
  if (error) throw authFailure('No se pudo borrar el acceso', error);
  // The profile goes with the account (foreign key); this covers a project set up without it.
  await admin.from('profiles').delete().eq('id', target.id);
  await audit(admin, caller, 'delete_user', target.id, target, null);
  return { ok: true };
}

async function handle(req: Request): Promise<Response> {
  if (req.method !== 'POST') throw new Refusal(405, 'Método no permitido.');
  const url = setting('SUPABASE_URL');
  const publishableKey = setting('SUPABASE_ANON_KEY');
  const serviceKey = setting('SUPABASE_SERVICE_ROLE_KEY');
  const domain = setting('ZENDREL_LOGIN_EMAIL_DOMAIN').toLowerCase();
  const admin = createClient(url, serviceKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });

  const caller = await callerOf(req, url, publishableKey, admin);

  let body: unknown;
  try {
    body = await req.json();
  } catch {
    throw new Refusal(400, 'La petición no es válida.');
  }
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new Refusal(400, 'La petición no es válida.');
  const request = body as Record<string, unknown>;

  switch (request.action) {
    case 'create':
      return reply(200, await createAccount(admin, caller, request, domain));
    case 'set_active':
      return reply(200, await setActive(admin, caller, request));
    case 'change_crew':
      return reply(200, await changeCrew(admin, caller, request));
    case 'reset_password':
      return reply(200, await resetPassword(admin, caller, request));
    case 'delete':
      return reply(200, await deleteAccount(admin, caller, request));
    default:
      throw new Refusal(400, 'Acción desconocida.');
  }
}

Deno.serve(async (req: Request) => {
  if (req.method === 'OPTIONS') return new Response('ok', { headers: CORS_HEADERS });
  try {
    return await handle(req);
  } catch (error) {
    if (error instanceof Refusal) return reply(error.status, { error: error.message });
    console.error(`manage-user: ${describe(error)}`);
    return reply(500, { error: `No se pudo completar la operación: ${describe(error)}` });
  }
});
