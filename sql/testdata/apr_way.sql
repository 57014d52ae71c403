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

/* Passport sections after the norms. Absolute coordinates: km 10 from 10001,
   km 11 from 11001, km 12 from 12001, km 13 from 13000, km 14 from 14005; the
   section ends at 15005. */

/* Check sections: gauge with a NULL deviation, level, and box only */
INSERT INTO apr_check_sections_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_check_sections (apr_check_sections_period_id, start_km, start_m, end_km, end_m,
                                avg_width, sko_width, avg_level, sko_level, box_mo, box_sko)
    VALUES (1, 10, 101, 10, 601, 1520.0, NULL, 2.5, 1.5, 3.0, 0.5);

/* Stations A and B, the stretches between come from the loader */
INSERT INTO adm_station (id, code, name) VALUES (1, 230105, 'Берёзовка');
INSERT INTO adm_station (id, code, name) VALUES (2, 230207, 'Светлогорск');
INSERT INTO tpl_station_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, end_m,
                                 axis_km, axis_m)
    VALUES (1, 1, 10, 201, 10, 901, 10, 551);
INSERT INTO tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, end_m,
                                 axis_km, axis_m)
    VALUES (1, 2, 14, 1, 14, 801, 14, 401);

/* A bridge of 60 m and a tunnel of 300 m */
INSERT INTO bld_bridge_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO bld_bridge_section (bld_bridge_section_period_id, name, start_km, start_m, end_km, end_m)
    VALUES (1, 'Мост через Ёлку', 11, 101, 11, 161);
INSERT INTO bld_tunnel_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO bld_tunnel_section (bld_tunnel_section_period_id, name, start_km, start_m, end_km, end_m)
    VALUES (1, 'Тоннель', 13, 201, 13, 501);

/* Insulated joints, a profile mark, a crossing, a switch */
INSERT INTO apr_insulated_joint_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_insulated_joint (apr_insulated_joint_period_id, km, m) VALUES (1, 10, 51);
INSERT INTO apr_insulated_joint (apr_insulated_joint_period_id, km, m) VALUES (1, 14, 401);
INSERT INTO apr_profmarks_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_profmarks (apr_profmarks_period_id, profil, km, m) VALUES (1, 120.5, 12, 501);
INSERT INTO apr_crossings_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_crossings (apr_crossings_period_id, name, start_km, start_m, end_km, end_m, enu_side_id)
    VALUES (1, 'Переезд Озёрный', 11, 701, 11, 713, -1);
INSERT INTO enu_cross_mark (id, mark, len, itype) VALUES (1, '1/11', 33.0, 1);
INSERT INTO tpl_switch_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO tpl_switch (id, tpl_switch_period_id, km, m, enu_switch_dir_id, enu_side_id, num, enu_cross_mark_id)
    VALUES (7, 1, 10, 701, 1, -1, '3', 1);

/* Welded rails of both threads, sleepers, reference thread, bolt holes */
INSERT INTO apr_long_rails_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_long_rails (apr_long_rails_period_id, enu_side_id, num, start_km, start_m, end_km, end_m)
    VALUES (1, -1, 'Л1', 11, 1, 12, 1);
INSERT INTO apr_long_rails (apr_long_rails_period_id, enu_side_id, num, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 'П1', 12, 1, 13, 1);
INSERT INTO apr_crosstie_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_crosstie (apr_crosstie_period_id, enu_crosstie_type_id, start_km, start_m, end_km, end_m)
    VALUES (1, 4, 11, 1, 12, 1);
INSERT INTO apr_straight_side_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_straight_side (apr_straight_side_period_id, enu_side_id, start_km, start_m, end_km, end_m)
    VALUES (1, -1, 12, 1, 13, 1);
INSERT INTO enu_norma_diameter (id, norma) VALUES (1, 36);
INSERT INTO enu_norma_diameter (id, norma) VALUES (2, 38);
INSERT INTO apr_boltslot_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_boltslot (apr_boltslot_period_id, enu_norma_diameter_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 13, 1, 13, 501);

/* Passport curves: one of the maker's own passport with two elements, its
   zero line, and the EKASUI points of the same curve (radius 1000 m) */
INSERT INTO apr_curve_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, lvl_start_km, lvl_start_m,
                       crv_end_km, crv_end_m, lvl_end_km, lvl_end_m)
    VALUES (1, 1, 1, 0, 12, 101, 12, 101, 12, 701, 12, 701);
INSERT INTO apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, crv_len,
                         lvl_start_km, lvl_start_m, lvl_len)
    VALUES (1, 1000, 50, 1520, 0, 12, 201, 150, 12, 201, 150);
INSERT INTO apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, crv_len,
                         lvl_start_km, lvl_start_m, lvl_len)
    VALUES (1, 800, 60, 1524, 2, 12, 401, 200, 12, 401, 200);
INSERT INTO apr_zline_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, crv_len_1, crv_len_2,
                            radius, width, wear, enu_side_id)
    VALUES (1, 12, 101, 12, 701, 100, 100, 1000, 1520, 0, 1);
INSERT INTO apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl_len_1, lvl_len_2,
                             lvl)
    VALUES (1, 12, 101, 12, 701, 100, 100, 50);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, 0, 12, 101, 0, 1520, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, 0, 12, 201, 1000, 1522, 1);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, 0, 12, 601, 1000, 1524, 3);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, 0, 12, 701, 0, 1520, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, 1, 12, 101, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, 1, 12, 201, 50);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, 1, 12, 601, 50);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, 1, 12, 701, 0);

/* Repairs, rail types, fastenings, chamfered joints */
INSERT INTO enu_repair_type (id, name) VALUES (1, 'Капитальный ремонт');
INSERT INTO enu_repair_type (id, name) VALUES (2, 'Сплошная смена рельсов');
INSERT INTO repair_project (adm_way_id, enu_repair_type_id, start_date, end_date, start_km, start_m, end_km, end_m)
    VALUES (1, 1, '2019-05-01', '2019-09-30', 10, 101, 11, 1);
INSERT INTO repair_project (adm_way_id, enu_repair_type_id, start_date, end_date, start_km, start_m, end_km, end_m)
    VALUES (1, 2, '2022-06-01', '2022-07-15', 13, 1, 13, 501);
INSERT INTO enu_rails_type (id, type_of_rail, rail_head) VALUES (1, 'р50', 70);
INSERT INTO enu_rails_type (id, type_of_rail, rail_head) VALUES (2, 'р65', 75);
INSERT INTO apr_rails_sections_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_rails_sections (apr_rails_sections_period_id, enu_rails_type_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 11, 1, 12, 1);
INSERT INTO enu_brace_type (id, type_of_brace) VALUES (1, 'К2');
INSERT INTO enu_brace_type (id, type_of_brace) VALUES (2, 'ЖБР');
INSERT INTO apr_rails_brace_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_rails_brace (apr_rails_brace_period_id, enu_brace_type_id, start_km, start_m, end_km, end_m)
    VALUES (1, 2, 13, 1, 14, 1);
INSERT INTO apr_cham_joint_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_cham_joint (apr_cham_joint_period_id, start_km, start_m, end_km, end_m) VALUES (1, 11, 301, 11, 311);

/* Traffic, way class, line class with specialisation, GNSS marks */
INSERT INTO apr_traffic_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_traffic (apr_traffic_period_id, start_km, start_m, end_km, end_m, traffic)
    VALUES (1, 10, 1, 12, 1, 62.5);
INSERT INTO apr_wayclass_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_wayclass (apr_wayclass_period_id, start_km, start_m, end_km, end_m, enu_wayclass_id)
    VALUES (1, 10, 1, 15, 1, 2);
INSERT INTO enu_lineclass (id, name) VALUES (1, '1 класс');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (3, 'Особогрузонапряжённая', 'ОГН');
INSERT INTO apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m, enu_lineclass_id, enu_special_lines_id)
    VALUES (1, 10, 1, 15, 1, 1, 3);
INSERT INTO apr_gnss_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-01-01', '2024-12-31');
INSERT INTO apr_gnss (apr_gnss_period_id, km, m, latitude, longitude, altitude) VALUES (1, 11, 501, 56.25, 38.5, 170.0);
INSERT INTO apr_gnss (apr_gnss_period_id, km, m, latitude, longitude, altitude) VALUES (1, 13, 501, 56.27, 38.52, 172.5);

/* A reference ride of the way with a kilometre post and a curve end */
INSERT INTO ENU_MARKER_TYPE (ID, WAY_MARKER_TYPE, NAME) VALUES (1, 1, 'Километровый столб');
INSERT INTO ENU_MARKER_TYPE (ID, WAY_MARKER_TYPE, NAME) VALUES (2, 2, 'Начало кривой');
INSERT INTO msr_trail (id, ADM_WAY_ID, DATE_TRAIL, reference_file) VALUES (1, 1, '2024-02-10 10:30:00', 1);
INSERT INTO MSR_WAY_MARKER (MSR_TRAIL_ID, ENU_MARKER_TYPE_ID, ABSCOORD, IDENT_OBJECT) VALUES (1, 1, 11001.5, 11);
INSERT INTO MSR_WAY_MARKER (MSR_TRAIL_ID, ENU_MARKER_TYPE_ID, ABSCOORD, IDENT_OBJECT) VALUES (1, 2, 12102.0, 0);
