-- Demo data of the local stack: two crews, an administrator, an office user, one worker per crew,
-- a few projects with their DPs and the general productivity configuration. Values arrive as psql
-- variables (quoted by psql), so account names and passwords never become SQL text.

insert into public.crews (code, name) values (:'worker1_crew', 'Grupo 01'), (:'worker2_crew', 'Grupo 02')
on conflict (code) do nothing;

create temporary table demo_accounts (login text, email text, password text, full_name text, role text, crew text);
insert into demo_accounts values
  (:'admin_login', :'admin_email', :'admin_password', 'Administración', 'administrator', null),
  (:'office_login', :'office_email', :'office_password', 'Oficina técnica', 'office', null),
  (:'worker1_login', :'worker1_email', :'worker1_password', 'Jefe de grupo 01', 'worker', :'worker1_crew'),
  (:'worker2_login', :'worker2_email', :'worker2_password', 'Jefe de grupo 02', 'worker', :'worker2_crew');

insert into auth.users (email, encrypted_password, raw_user_meta_data)
select a.email, crypt(a.password, gen_salt('bf')), jsonb_build_object('full_name', a.full_name)
from demo_accounts a
where not exists (select 1 from auth.users u where lower(u.email) = lower(a.email));

insert into public.profiles (id, username, full_name, role, crew_id, active, must_change_password)
select u.id, upper(a.login), a.full_name, a.role, c.id, true, false
from demo_accounts a
join auth.users u on lower(u.email) = lower(a.email)
left join public.crews c on c.code = a.crew
on conflict (id) do nothing;

insert into public.projects (name)
select p from unnest(array['FTTH Centro', 'FTTH Ensanche', 'Polígono Norte']) p
where not exists (select 1 from public.projects where name = p);

insert into public.distribution_points (project_id, code, description)
select pr.id, dp.code, dp.description
from (values ('FTTH Centro', 'DP-101', 'Calle Mayor'), ('FTTH Centro', 'DP-102', 'Plaza del Ayuntamiento'),
             ('FTTH Ensanche', 'DP-201', 'Avenida del Puerto'), ('FTTH Ensanche', 'DP-202', 'Calle Colón'),
             ('Polígono Norte', 'DP-301', 'Nave 12')) as dp (project, code, description)
join public.projects pr on pr.name = dp.project
where not exists (select 1 from public.distribution_points d where d.code = dp.code);

insert into public.productivity_configurations (crew_id, red_below, green_from, productive_concepts)
select null, 80, 120, '{"trenches": true, "crossings": true, "connections": true, "breaking": false, "restoration": false}'
where not exists (select 1 from public.productivity_configurations where crew_id is null);
