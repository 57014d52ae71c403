-- A made-up way for the tests of the a-priori load: direction 10301
-- "Берёзовка - Светлогорск", way "1" from km 10 m 0 to km 15 m 0, with
-- passport periods valid around 2024-05-01 (one older period of each kind
-- must not be read). Run after create_base.sql and create_base_data.sql.

INSERT INTO srv_options (default_km_length) VALUES (1000);

INSERT INTO enu_dir_type (id, name) VALUES (1, 'Главный ход');
INSERT INTO adm_road (id, code, name) VALUES (1, '17', 'Северная');
INSERT INTO adm_road (id, code, name) VALUES (2, '28', 'Свердловская');
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name)
    VALUES (1, 1, 1, '10301', 'Берёзовка - Светлогорск');
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m)
    VALUES (1, 1, '1', 10, 0, 15, 0);

INSERT INTO adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) VALUES (1, 1, '1100012');
INSERT INTO adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) VALUES (1, 2, '2800077');
INSERT INTO srv_ekasui (adm_road_id, ekasui_ver) VALUES (1, '3.1');
INSERT INTO srv_ekasui (adm_road_id, ekasui_ver) VALUES (1, '3.4');
INSERT INTO apr_date_comp (adm_way_id, date_comp) VALUES (1, '2024-03-15');

/* Kilometres: km 12 from metre 0 (read as 1), km 13 is 1005 m long */
INSERT INTO tpl_nst_km_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_nst_km_period (id, adm_way_id, start_date, end_date) VALUES (2, 1, '2020-01-01', '2023-12-31');
INSERT INTO tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) VALUES (1, 12, 0, 1000, 1000);
INSERT INTO tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) VALUES (1, 13, 1, 1006, 1005);
INSERT INTO tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) VALUES (2, 11, 1, 1201, 1200);

/* Gauge and cross-level norms on straight track */
INSERT INTO enu_norma_width (id, norma) VALUES (1, 1520);
INSERT INTO enu_norma_width (id, norma) VALUES (2, 1530);
INSERT INTO apr_norma_width_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_norma_width (apr_norma_width_period_id, enu_norma_width_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 10, 100, 10, 600);
INSERT INTO apr_norma_width (apr_norma_width_period_id, enu_norma_width_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 10, 600, 11, 200);
INSERT INTO apr_norma_width (apr_norma_width_period_id, enu_norma_width_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 12, 500, 13, 100);
INSERT INTO enu_norma_level (id, norma) VALUES (1, 0);
INSERT INTO enu_norma_level (id, norma) VALUES (2, 10);
INSERT INTO apr_norma_level_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_norma_level (apr_norma_level_period_id, enu_norma_level_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 14, 1, 14, 400);

/* Distances and divisions */
INSERT INTO enu_dist_name (id, name) VALUES (1, 'ПЧ');
INSERT INTO enu_dist_name (id, name) VALUES (2, 'ИЧ');
INSERT INTO adm_nod (id, adm_road_id, code, name) VALUES (1, 1, 3, 'Озёрский');
INSERT INTO adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name, fio)
    VALUES (1, 1, 1, '7', 'Берёзовская', 'Ёлкин П. С.');
INSERT INTO adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name, fio)
    VALUES (2, 1, 2, '8', 'Светлогорская', 'Щукина А. Я.');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 10, 1, 12, 500);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 12, 500, 15, 1);
INSERT INTO adm_pchu (id, adm_distantion_id, code, fio) VALUES (1, 1, '1', 'Жуков В. И.');
INSERT INTO adm_pchu (id, adm_distantion_id, code, fio) VALUES (2, 2, '2', 'Фёдоров Э. Ю.');
INSERT INTO adm_pd (id, adm_pchu_id, code, fio) VALUES (1, 1, '11', 'Цветков Г. Ш.');
INSERT INTO adm_pd (id, adm_pchu_id, code, fio) VALUES (2, 2, '21', 'Хохлов Ч. Ъ.');
INSERT INTO adm_pdb (id, adm_pd_id, code, fio) VALUES (1, 1, '111', 'Яковлев Ы. Ь.');
INSERT INTO adm_pdb (id, adm_pd_id, code, fio) VALUES (2, 2, '211', 'Юдин Д. Е.');
INSERT INTO tpl_pd_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_pd_section (tpl_pd_section_period_id, adm_pd_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 10, 1, 12, 500);
INSERT INTO tpl_pd_section (tpl_pd_section_period_id, adm_pd_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 12, 500, 15, 1);
INSERT INTO tpl_pdb_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 10, 1, 12, 700);
INSERT INTO tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 12, 700, 15, 1);

/* Order speeds (read by the next loaders; they make the way complete) */
INSERT INTO apr_speed_section (adm_way_id, start_date, end_date, speed1, speed2, speed3, start_abs, end_abs)
    VALUES (1, '2024-01-01', '2024-12-31', 120, 80, 90, 10001, 15006);

/* Temporary speeds, RFID labels, test runs and subgrade deformations */
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (1, 'Ремонт пути', 'РП');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (2, 'Пучина', 'ПУЧ');
INSERT INTO apr_tempspeed_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-04-20', '2024-05-20');
INSERT INTO apr_tempspeed_period (id, adm_way_id, start_date, end_date) VALUES (2, 1, '2024-06-01', '2024-06-30');
INSERT INTO apr_tempspeed (apr_tempspeed_period_id, enu_tempspeed_reason_id, speed1, speed2, speed3,
                           start_km, start_m, end_km, end_m)
    VALUES (1, 1, 0, 60, -1, 11, 100, 11, 600);
INSERT INTO apr_tempspeed (apr_tempspeed_period_id, enu_tempspeed_reason_id, speed1, speed2, speed3,
                           start_km, start_m, end_km, end_m)
    VALUES (1, 2, 40, 0, 40, 14, 1, 14, 300);
INSERT INTO apr_tempspeed (apr_tempspeed_period_id, enu_tempspeed_reason_id, speed1, speed2, speed3,
                           start_km, start_m, end_km, end_m)
    VALUES (2, 1, 25, 25, 25, 12, 1, 12, 900);
INSERT INTO apr_rfid_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_rfid (apr_rfid_period_id, km, m, name) VALUES (1, 10, 501, 'Метка 1');
INSERT INTO apr_rfid (apr_rfid_period_id, km, m, name) VALUES (1, 13, 250, 'Метка 2');
INSERT INTO apr_testrun (adm_way_id, start_date, end_date, enu_machine_type_id, start_km, start_m, end_km, end_m, speed1)
    VALUES (1, '2024-04-01', '2024-06-01', 3, 11, 1, 11, 501, 60);
INSERT INTO apr_testrun (adm_way_id, start_date, end_date, enu_machine_type_id, start_km, start_m, end_km, end_m, speed1)
    VALUES (1, '2024-04-01', '2024-06-01', 4, 13, 1, 13, 201, 40);
INSERT INTO apr_deform_subgrade_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_deform_subgrade (apr_deform_subgrade_period_id, start_km, start_m, end_km, end_m, comment)
    VALUES (1, 12, 101, 12, 201, 'Просадка насыпи');
