-- A made-up railway structure for the tests of the structure trees, the
-- selections they build and the station dialogs: three roads (one named
-- with an apostrophe, one without distances whose only station has no
-- park), their distances and directions, a way with two periods of its
-- coordinate system, distance sections in current and older periods,
-- recorded rides, stations with parks (one named with an apostrophe),
-- station ways with objects (one named with an apostrophe) and the
-- operator marks of two station rides. Run after create_base.sql and
-- create_base_data.sql.

INSERT INTO enu_dir_type (id, name) VALUES (0, 'Главный ход');
INSERT INTO enu_dir_type (id, name) VALUES (1, 'Станционные пути');
INSERT INTO enu_dir_type (id, name) VALUES (2, 'Парковые пути');
INSERT INTO enu_dir_type (id, name) VALUES (3, 'Соединительный ход');

INSERT INTO adm_road (id, code, name) VALUES (1, '17', 'Северная ''А''');
INSERT INTO adm_road (id, code, name) VALUES (2, '28', 'Свердловская');
INSERT INTO adm_road (id, code, name) VALUES (3, '35', 'Южная');

/* Distances: "8" is stored before "7" */
INSERT INTO enu_dist_name (id, name) VALUES (1, 'ПЧ');
INSERT INTO enu_dist_name (id, name) VALUES (2, 'ИЧ');
INSERT INTO adm_nod (id, adm_road_id, code, name) VALUES (1, 1, 3, 'Озёрский');
INSERT INTO adm_nod (id, adm_road_id, code, name) VALUES (2, 2, 5, 'Уральский');
INSERT INTO adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name) VALUES (2, 1, 2, '8', 'Светлогорская');
INSERT INTO adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name) VALUES (1, 1, 1, '7', 'Берёзовская');
INSERT INTO adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name) VALUES (3, 2, 1, '12', 'Уральская');

/* Directions: main (type 0 and 3), station ways (types 1 and 2) */
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name) VALUES (1, 1, 0, '10301', 'Берёзовка - Светлогорск');
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name) VALUES (2, 1, 3, '10302', 'Берёзовка - Озёрск');
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name) VALUES (3, 1, 1, '20001', 'Берёзовка, станционные');
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name) VALUES (4, 2, 0, '28001', 'Екатеринбург - Кольцово');
INSERT INTO adm_direction (id, adm_road_id, enu_dir_type_id, code, name) VALUES (5, 1, 2, '20002', 'Светлогорск, парковые');

/* Ways: an adm_way row is one period of a way's coordinate system; way "1"
   of 10301 has two */
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m, date_start, date_end)
    VALUES (1, 1, '1', 10, 250, 12, 0, '2020-01-01', '2023-12-31');
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m, date_start, date_end)
    VALUES (2, 1, '1', 10, 0, 15, 0, '2024-01-01', '2100-01-01');
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) VALUES (3, 1, '2', 10, 0, 14, 500);
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) VALUES (4, 2, '1', 1, 0, 3, 0);
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) VALUES (5, 3, '3', 0, 0, 1, 500);
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) VALUES (6, 4, '1', 20, 0, 25, 0);
INSERT INTO adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) VALUES (7, 5, '1', 0, 0, 0, 800);

/* Distance sections. Period 3 of way 2 is older than period 2 and ends
   before the way's current period starts: it is read by neither tree. */
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2020-01-01', '2023-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (2, 2, '2024-01-01', '2024-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (3, 2, '2023-06-01', '2023-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (4, 3, '2024-01-01', '2024-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (5, 4, '2024-01-01', '2024-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (6, 6, '2024-01-01', '2024-12-31');
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date, end_date) VALUES (7, 5, '2024-01-01', '2024-12-31');
-- Distance 8: three sections, stored out of order.
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (5, 2, 1, 0, 3, 0);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (4, 2, 12, 0, 14, 500);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (2, 2, 12, 500, 15, 0);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (3, 2, 11, 0, 12, 500);
-- Distance 7: way "1" of 10301 in both its periods (in the older one a
-- section before the period's range as well), way "2", the station way.
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (2, 1, 10, 0, 12, 500);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 10, 250, 12, 0);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (1, 1, 9, 900, 10, 250);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (4, 1, 10, 0, 12, 0);
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (7, 1, 0, 0, 1, 500);
-- Distance 12 of the second road.
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, end_m)
    VALUES (6, 3, 20, 0, 25, 0);

/* Recorded rides with their absolute bounds (kilometres of 1000 m from 0);
   ride 3 ends before way "2" begins */
INSERT INTO msr_trail (id, adm_way_id, date_trail, filename, nvps, start_abs, end_abs)
    VALUES (1, 2, '2024-03-01 10:00:00', 'r1.vzt', 'ВПС-1', 10500, 11500);
INSERT INTO msr_trail (id, adm_way_id, date_trail, filename, nvps, start_abs, end_abs)
    VALUES (2, 2, '2024-04-01 10:00:00', 'r2.vzt', 'ВПС-1', 13000, 14000);
INSERT INTO msr_trail (id, adm_way_id, date_trail, filename, nvps, start_abs, end_abs)
    VALUES (3, 3, '2024-05-01 10:00:00', 'r3.vzt', 'ВПС-2', 9000, 9900);
INSERT INTO msr_trail (id, adm_way_id, date_trail, filename, nvps, start_abs, end_abs)
    VALUES (4, 6, '2024-02-01 10:00:00', 'r4.vzt', 'ВПС-2', 20100, 21000);

/* Stations, parks and station ways; the station of road 35 has no park */
INSERT INTO adm_station (id, code, name, adm_road_id) VALUES (1, 1001, 'Берёзовка', 1);
INSERT INTO adm_station (id, code, name, adm_road_id) VALUES (2, 1002, 'Светлогорск', 1);
INSERT INTO adm_station (id, code, name, adm_road_id) VALUES (3, 2801, 'Кольцово', 2);
INSERT INTO adm_station (id, code, name, adm_road_id) VALUES (4, 3501, 'Тихая', 3);
INSERT INTO stw_park (id, adm_station_id, name) VALUES (1, 1, 'Парк ''Б''');
INSERT INTO stw_park (id, adm_station_id, name) VALUES (2, 1, 'Чётный');
INSERT INTO stw_park (id, adm_station_id, name) VALUES (3, 2, 'Главный');
INSERT INTO stw_park (id, adm_station_id, name) VALUES (4, 3, 'Сортировочный');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (1, 1, '1');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (2, 1, '2');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (3, 2, '4');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (4, 3, '1');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (5, 4, '3');

/* Objects on the station ways; heights in centimetres (NULL and 0: none) */
INSERT INTO enu_object_type (id, stype) VALUES (1, 'Светофор');
INSERT INTO enu_object_type (id, stype) VALUES (2, 'Стрелка');
INSERT INTO stw_object (id, enu_object_type_id, name) VALUES (1, 1, 'Н2');
INSERT INTO stw_object (id, enu_object_type_id, name) VALUES (2, 1, '''Ч1''');
INSERT INTO stw_object (id, enu_object_type_id, name) VALUES (3, 2, '5');
INSERT INTO stw_object (id, enu_object_type_id, name) VALUES (4, 1, 'М7');
INSERT INTO stw_point_to_object (id, stw_object_id, stw_way_id, km, m, height, height_apr) VALUES (1, 1, 1, 1, 100, 12.5, 12);
INSERT INTO stw_point_to_object (id, stw_object_id, stw_way_id, km, m, height, height_apr) VALUES (2, 2, 1, 1, 200, NULL, NULL);
INSERT INTO stw_point_to_object (id, stw_object_id, stw_way_id, km, m, height, height_apr) VALUES (3, 3, 2, 1, 300, 0, 0);
INSERT INTO stw_point_to_object (id, stw_object_id, stw_way_id, km, m, height, height_apr) VALUES (4, 4, 2, 1, 400, 30.25, 31);
-- Way "1" of another park: never listed for park 1.
INSERT INTO stw_point_to_object (id, stw_object_id, stw_way_id, km, m, height, height_apr) VALUES (5, 4, 4, 2, 0, 1, 1);

/* Station rides and their operator marks; mark 4 of the second ride is bound */
INSERT INTO stw_trail (id, filename) VALUES (1, 'ride1.vzt');
INSERT INTO stw_trail (id, filename) VALUES (2, 'ride2.vzt');
INSERT INTO stw_opmark (id, stw_trail_id) VALUES (1, 1);
INSERT INTO stw_opmark (id, stw_trail_id) VALUES (2, 1);
INSERT INTO stw_opmark (id, stw_trail_id) VALUES (3, 1);
INSERT INTO stw_opmark (id, stw_trail_id) VALUES (4, 2);
INSERT INTO stw_opmark_to_point (stw_point_to_object_id, stw_opmark_id) VALUES (1, 4);
