#pragma once

// The parameter-type table: one row per parameter code, in ascending code
// order with no gap:
//   X(code, enumerator, key, block type, display name, unit)
// The enumerator is the key, except for code 0 (no key) and code 158, which
// shares its key with code 157. Block type 0: the parameter has no block of
// its own. The unit "м/c2" is written with a Latin c except for code 51.
#define MV_PARAMETER_TYPES(X) \
    X(0, UNKNOWN_PARAMETER, L"", 0, L"Неизвестный параметр", L"") \
    X(1, APRINFO, L"APRINFO", 10, L"Априорная информация", L"") \
    X(2, APRINFO_2, L"APRINFO_2", 229, L"Априорная информация - новый формат", L"") \
    X(3, SITUATION, L"SITUATION", 0, L"Ситуация", L"") \
    X(4, ABS_COORD, L"ABS_COORD", 11, L"Абсолютная координата", L"м") \
    X(5, WAY_COORD, L"WAY_COORD", 12, L"Путевая координата", L"км+м") \
    X(6, CORRUPT, L"CORRUPT", 0, L"Сбои измерений", L"") \
    X(7, SPEED, L"SPEED", 100, L"Скорость вагона", L"км/ч") \
    X(8, COMMENT, L"COMMENT", 133, L"Комментарии", L"") \
    X(9, OPTIONS, L"OPTIONS", 221, L"Настройки", L"") \
    X(10, DPP, L"DPP", 211, L"Счетчик импульсов ДПП", L"") \
    X(11, KADR_COUNT, L"KADR_COUNT", 209, L"Счетчик кадров", L"") \
    X(12, OVRS2, L"OVRS2", 16, L"Отступления (v.2)", L"") \
    X(13, OVRS3, L"OVRS3", 210, L"Отступления", L"") \
    X(14, OP_MARKS, L"OP_MARKS", 21, L"Метки оператора", L"") \
    X(15, MAG_ZAZOR, L"MAG_ZAZOR", 130, L"Магнитные зазоры", L"") \
    X(16, UGON_LEFT, L"UGON_LEFT", 19, L"Угон левый", L"мм") \
    X(17, UGON_RIGHT, L"UGON_RIGHT", 20, L"Угон правый", L"мм") \
    X(18, RFID, L"RFID", 159, L"Метки RFID", L"") \
    X(19, LINE_MARKS, L"LINE_MARKS", 22, L"Метки прямых", L"") \
    X(20, SIDEWAYS, L"SIDEWAYS", 131, L"Боковые пути", L"") \
    X(21, HISTORY, L"HISTORY", 132, L"История операций", L"") \
    X(22, CURVE_MARKS, L"CURVE_MARKS", 15, L"Кривые", L"") \
    X(23, MODEL_CURVES, L"MODEL_CURVES", 154, L"Модельные кривые", L"") \
    X(24, PROF_MARKS, L"PROF_MARKS", 17, L"Метки профиля", L"") \
    X(25, CONTROL_AREA, L"CONTROL_AREA", 157, L"Контрольные участки", L"") \
    X(26, KURS, L"KURS", 101, L"Курс", L"рад") \
    X(27, KURS_BACKUP, L"KURS_BACKUP", 156, L"Курс (резервная копия)", L"рад") \
    X(28, GRADIENT, L"GRADIENT", 102, L"Уклон", L"‰") \
    X(29, LEVEL, L"LEVEL", 103, L"Уровень", L"мм") \
    X(30, CURV, L"CURV", 107, L"Кривизна", L"мм") \
    X(31, WIDTH, L"WIDTH", 104, L"Ширина колеи", L"мм") \
    X(32, WIDTH_FRONT, L"WIDTH_FRONT", 135, L"Ширина колеи передняя", L"мм") \
    X(33, WIDTH_BACK, L"WIDTH_BACK", 136, L"Ширина колеи задняя", L"мм") \
    X(34, PIT_LEFT, L"PIT_LEFT", 106, L"Просадка левая", L"мм") \
    X(35, PIT_RIGHT, L"PIT_RIGHT", 105, L"Просадка правая", L"мм") \
    X(36, DIST_SHORT, L"DIST_SHORT", 108, L"Перекос на короткой базе", L"мм") \
    X(37, DIST_LONG, L"DIST_LONG", 109, L"Перекос на длинной базе", L"мм") \
    X(38, RICH_LEFT, L"RICH_LEFT", 111, L"Рихтовка левая", L"мм") \
    X(39, RICH_RIGHT, L"RICH_RIGHT", 110, L"Рихтовка правая", L"мм") \
    X(40, TEMP_LEFT, L"TEMP_LEFT", 112, L"Температура левая", L"°C") \
    X(41, TEMP_RIGHT, L"TEMP_RIGHT", 116, L"Температура правая", L"°C") \
    X(42, ZAZOR_LEFT, L"ZAZOR_LEFT", 113, L"Зазор левый", L"мм") \
    X(43, ZAZOR_RIGHT, L"ZAZOR_RIGHT", 117, L"Зазор правый", L"мм") \
    X(44, MAG_ZAZOR_LEFT, L"MAG_ZAZOR_LEFT", 205, L"Магнитный зазор левый", L"мм") \
    X(45, MAG_ZAZOR_RIGHT, L"MAG_ZAZOR_RIGHT", 206, L"Магнитный зазор правый", L"мм") \
    X(46, WEAR_LEFT, L"WEAR_LEFT", 114, L"Износ левый", L"мм") \
    X(47, WEAR_RIGHT, L"WEAR_RIGHT", 118, L"Износ правый", L"мм") \
    X(48, UNI_WEAR_SENSOR, L"UNI_WEAR_SENSOR", 137, L"Износ (единый датчик)", L"мм") \
    X(49, USK_VERT, L"USK_VERT", 129, L"Ускорения вертикальные", L"м/c2") \
    X(50, USK_HOR, L"USK_HOR", 128, L"Ускорения горизонтальные", L"м/c2") \
    X(51, USK_LINEAR, L"USK_LINEAR", 220, L"Ускорения продольные", L"м/с2") \
    X(52, LATITUDE, L"LATITUDE", 145, L"Широта", L"") \
    X(53, LONGITUDE, L"LONGITUDE", 146, L"Долгота", L"") \
    X(54, SHORT_GRADIENT, L"SHORT_GRADIENT", 127, L"Уклон на короткой базе", L"") \
    X(55, KN_LEFT, L"KN_LEFT", 115, L"Короткие неровности правые", L"") \
    X(56, KN_RIGHT, L"KN_RIGHT", 119, L"Короткие неровности левые", L"") \
    X(57, GPS_TIME, L"GPS_TIME", 147, L"Время GPS", L"") \
    X(58, GPS_LATITUDE, L"GPS_LATITUDE", 202, L"Широта GPS", L"") \
    X(59, GPS_LONGITUDE, L"GPS_LONGITUDE", 201, L"Долгота GPS", L"") \
    X(60, GPS_ALTITUDE, L"GPS_ALTITUDE", 203, L"Высота GPS", L"") \
    X(61, TEST_4, L"TEST_4", 204, L"Тестовый канал 4", L"") \
    X(62, TEST_7, L"TEST_7", 207, L"Тестовый канал 7", L"") \
    X(63, TEST_8, L"TEST_8", 208, L"Тестовый канал 8", L"") \
    X(64, PPR_WAY, L"PPR_WAY", 160, L"ППР: Путь", L"") \
    X(65, PPR_WIDTH, L"PPR_WIDTH", 161, L"ППР: ШК", L"мм") \
    X(66, PPR_NAK_LEFT, L"PPR_NAK_LEFT", 162, L"ППР: Наклон левый", L"рад*100") \
    X(67, PPR_NAK_RIGHT, L"PPR_NAK_RIGHT", 163, L"ППР: Наклон правый", L"рад*100") \
    X(68, PPR_POD_LEFT, L"PPR_POD_LEFT", 164, L"ППР: Подуклонка левая", L"рад*100") \
    X(69, PPR_POD_RIGHT, L"PPR_POD_RIGHT", 165, L"ППР: Подуклонка правая", L"рад*100") \
    X(70, PPR_IZN_LEFT, L"PPR_IZN_LEFT", 166, L"ППР: Износ левый", L"мм") \
    X(71, PPR_IZN_RIGHT, L"PPR_IZN_RIGHT", 167, L"ППР: Износ правый", L"мм") \
    X(72, PPR_IZN_EXT_LEFT, L"PPR_IZN_EXT_LEFT", 212, L"ППР: Износ наружный левый", L"мм") \
    X(73, PPR_IZN_EXT_RIGHT, L"PPR_IZN_EXT_RIGHT", 213, L"ППР: Износ наружный правый", L"мм") \
    X(74, PPR_IZN_INT_LEFT, L"PPR_IZN_INT_LEFT", 214, L"ППР: Износ внутренний левый", L"мм") \
    X(75, PPR_IZN_INT_RIGHT, L"PPR_IZN_INT_RIGHT", 215, L"ППР: Износ внутренний правый", L"мм") \
    X(76, PPR_IZN_VERT_LEFT, L"PPR_IZN_VERT_LEFT", 218, L"ППР: Износ вертикальный левый", L"мм") \
    X(77, PPR_IZN_VERT_RIGHT, L"PPR_IZN_VERT_RIGHT", 219, L"ППР: Износ вертикальный правый", L"мм") \
    X(78, MID_LEVEL, L"MID_LEVEL", 0, L"Средний уровень", L"мм") \
    X(79, MID_CURV, L"MID_CURV", 0, L"Средняя кривизна", L"мм") \
    X(80, MID_WIDTH, L"MID_WIDTH", 0, L"Средняя ширина колеи", L"мм") \
    X(81, MID_RICH_LEFT, L"MID_RICH_LEFT", 0, L"Средняя рихтовка левая", L"мм") \
    X(82, MID_RICH_RIGHT, L"MID_RICH_RIGHT", 0, L"Средняя рихтовка правая", L"мм") \
    X(83, PROFILE, L"PROFILE", 0, L"Профиль", L"см") \
    X(84, UNI_WEAR, L"UNI_WEAR", 0, L"Объединенный износ", L"мм") \
    X(85, UNI_WEAR_UNLOADED, L"UNI_WEAR_UNLOADED", 0, L"Объединенный износ без нагрузки", L"мм") \
    X(86, SUM_WEAR, L"SUM_WEAR", 0, L"Суммарный износ", L"мм") \
    X(87, WIDTH_CORRECTION_WEAR, L"WIDTH_CORRECTION_WEAR", 0, L"Поправка ширины колеи на износ", L"мм") \
    X(88, REDUCED_WEAR_LEFT, L"REDUCED_WEAR_LEFT", 0, L"Приведенный износ левый", L"мм") \
    X(89, REDUCED_WEAR_RIGHT, L"REDUCED_WEAR_RIGHT", 0, L"Приведенный износ правый", L"мм") \
    X(90, STATISTICS, L"STATISTICS", 0, L"Статистика", L"") \
    X(91, PLAN, L"PLAN", 0, L"План", L"") \
    X(92, IDEAL_PLAN, L"IDEAL_PLAN", 0, L"Идеальный план", L"") \
    X(93, PLAN_ELEM_LIST, L"PLAN_ELEM_LIST", 0, L"Элементы плана", L"") \
    X(94, DIFF_PROFILE, L"DIFF_PROFILE", 0, L"Отклонения профиля", L"см") \
    X(95, MODEL_IDEAL_PLAN, L"MODEL_IDEAL_PLAN", 0, L"Идеальный план по модельной разметке", L"") \
    X(96, PLAN_OFFSET, L"PLAN_OFFSET", 0, L"Отклонения от плана", L"см") \
    X(97, MODEL_PLAN_ELEM_LIST, L"MODEL_PLAN_ELEM_LIST", 0, L"Элементы плана по модельной разметке", L"") \
    X(98, ANP_REAL, L"ANP_REAL", 0, L"Непогашенное ускорение фактическое", L"") \
    X(99, ANP_MODEL_PSP, L"ANP_MODEL_PSP", 0, L"Непогашенное ускорение модельное при паспортной скорости", L"") \
    X(100, JAGGY_ACCELERATION_HORIZONTAL, L"JAGGY_ACCELERATION_HORIZONTAL", 0, L"Неровности по горизонтальным ускорениям", L"") \
    X(101, JAGGY_ACCELERATION_VERTICAL, L"JAGGY_ACCELERATION_VERTICAL", 0, L"Неровности по вертикальным ускорениям", L"") \
    X(102, JAGGY_PROFILE, L"JAGGY_PROFILE", 0, L"Неровности профиля", L"см") \
    X(103, LEVEL_ZLINE, L"LEVEL_ZLINE", 0, L"Нулевая линия по уровню", L"") \
    X(104, PROFILE_SLOPE_ELEMENT, L"PROFILE_SLOPE_ELEMENT", 0, L"Уклоны профиля по элементам", L"") \
    X(105, PROFILE_SLOPE_KM, L"PROFILE_SLOPE_KM", 0, L"Уклоны профиля по километрам", L"") \
    X(106, PROFILE_SLOPE_PK, L"PROFILE_SLOPE_PK", 0, L"Уклоны профиля по пикетам", L"") \
    X(107, PROFILE_SLOPE_HPK, L"PROFILE_SLOPE_HPK", 0, L"Уклоны профиля по полупикетам", L"") \
    X(108, PROFILE_SLOPE_FICTION, L"PROFILE_SLOPE_FICTION", 0, L"Фиктивные уклоны профиля", L"") \
    X(109, MODEL_PLAN_OFFSET, L"MODEL_PLAN_OFFSET", 0, L"Отклонения от плана по модельной разметке", L"см") \
    X(110, LINES, L"LINES", 0, L"Прямые", L"") \
    X(111, JAGGY_PLAN, L"JAGGY_PLAN", 0, L"Неровности в плане", L"мм") \
    X(112, APROX_PROFILE, L"APROX_PROFILE", 0, L"Аппроксимированный профиль", L"") \
    X(113, COURSE, L"COURSE", 0, L"Курс пути", L"") \
    X(114, COURSE_LEFT, L"COURSE_LEFT", 0, L"Курс левый", L"") \
    X(115, COURSE_RIGHT, L"COURSE_RIGHT", 0, L"Курс правый", L"") \
    X(116, IDEAL_COURSE, L"IDEAL_COURSE", 0, L"Идеальный курс", L"") \
    X(117, CURV_FROM_KURS, L"CURV_FROM_KURS", 0, L"Кривизна по курсу", L"") \
    X(118, MID_CURV_FROM_KURS, L"MID_CURV_FROM_KURS", 0, L"Средняя кривизна по курсу", L"") \
    X(119, AWMA_CURV, L"AWMA_CURV", 0, L"Сглаженная кривизна (AWMA)", L"") \
    X(120, AWMA_LEVEL, L"AWMA_LEVEL", 0, L"Сглаженный уровень (AWMA)", L"") \
    X(121, AWMA_CURV_LOW, L"AWMA_CURV_LOW", 0, L"Сглаженная кривизна (AWMA) для низких скоростей", L"") \
    X(122, AWMA_LEVEL_LOW, L"AWMA_LEVEL_LOW", 0, L"Сглаженный уровень (AWMA) для низких скоростей", L"") \
    X(123, DIFF_LEVEL, L"DIFF_LEVEL", 0, L"Отклонения уровня", L"") \
    X(124, DIFF_LEVEL_MODEL, L"DIFF_LEVEL_MODEL", 0, L"Отклонения уровня от модели", L"") \
    X(125, JAGGY_PROFILE_OVERSTEP, L"JAGGY_PROFILE_OVERSTEP", 0, L"Отступления по неровностям профиля", L"") \
    X(126, JAGGY_PLAN_OVERSTEP, L"JAGGY_PLAN_OVERSTEP", 0, L"Отступления по неровностям в плане", L"") \
    X(127, ACCELERATION_HORIZONTAL_OVERSTEP, L"ACCELERATION_HORIZONTAL_OVERSTEP", 0, L"Отступления по горизонтальным ускорениям", L"") \
    X(128, ACCELERATION_VERTICAL_OVERSTEP, L"ACCELERATION_VERTICAL_OVERSTEP", 0, L"Отступления по вертикальным ускорениям", L"") \
    X(129, DIFF_WIDTH_OVERSTEP, L"DIFF_WIDTH_OVERSTEP", 0, L"Отступления по разности ширины колеи", L"") \
    X(130, DIFF_WIDTH, L"DIFF_WIDTH", 0, L"Разность ширины колеи", L"") \
    X(131, NSHAB_SDMI, L"NSHAB_SDMI", 0, L"Параметр Nshab для СДМИ", L"") \
    X(132, ZSHP_SDMI, L"ZSHP_SDMI", 0, L"Параметр Zshp для СДМИ", L"") \
    X(133, KRIV_L_SDMI, L"KRIV_L_SDMI", 0, L"Параметр Kriv_l для СДМИ", L"") \
    X(134, KRIV_R_SDMI, L"KRIV_R_SDMI", 0, L"Параметр Kriv_r для СДМИ", L"") \
    X(135, KRIV_L_F_SDMI, L"KRIV_L_F_SDMI", 0, L"Параметр Kriv_l_f для СДМИ", L"") \
    X(136, KRIV_R_F_SDMI, L"KRIV_R_F_SDMI", 0, L"Параметр Kriv_r_f для СДМИ", L"") \
    X(137, BALLAST_DEPTH_PERCENT, L"BALLAST_DEPTH_PERCENT", 0, L"Глубина балласта в процентах", L"") \
    X(138, CURVE_SECTIONS, L"CURVE_SECTIONS", 0, L"Участки кривых", L"") \
    X(139, LEVEL_WEIGHT, L"LEVEL_WEIGHT", 0, L"Вес уровня", L"") \
    X(140, WEIGHTED_LEVEL, L"WEIGHTED_LEVEL", 0, L"Взвешенный уровень", L"") \
    X(141, CANTING_LEFT_OVERSTEPS, L"CANTING_LEFT_OVERSTEPS", 0, L"Отступления по подуклонке левые", L"") \
    X(142, CANTING_RIGHT_OVERSTEPS, L"CANTING_RIGHT_OVERSTEPS", 0, L"Отступления по подуклонке правые", L"") \
    X(143, EQUIVALENT_CONICITY_OVERSTEP, L"EQUIVALENT_CONICITY_OVERSTEP", 0, L"Отступления по эквивалентной конусности", L"") \
    X(144, PR_NGR_AREAS, L"PR_NGR_AREAS", 0, L"Участки ПР НГР", L"") \
    X(145, CLIMBING_SPEED, L"CLIMBING_SPEED", 0, L"Скорость подъема", L"") \
    X(146, PSI_REAL, L"PSI_REAL", 0, L"Скорость нарастания непогашенного ускорения", L"") \
    X(147, WAY_MARKERS, L"WAY_MARKERS", 0, L"Путевые метки", L"") \
    X(148, WAY_MARKERS_DEVIATION, L"WAY_MARKERS_DEVIATION", 0, L"Оклонения метки от априорного положения", L"") \
    X(149, EXT_WEAR_LEFT_OVERSTEPS, L"EXT_WEAR_LEFT_OVERSTEPS", 0, L"Отступления по боковому износу левые", L"") \
    X(150, EXT_WEAR_RIGHT_OVERSTEPS, L"EXT_WEAR_RIGHT_OVERSTEPS", 0, L"Отступления по боковому износу правые", L"") \
    X(151, BALLAST_ARM_LEFT_OVERSTEPS, L"BALLAST_ARM_LEFT_OVERSTEPS", 0, L"Отступления по плечу балласта левые", L"") \
    X(152, BALLAST_ARM_RIGHT_OVERSTEPS, L"BALLAST_ARM_RIGHT_OVERSTEPS", 0, L"Отступления по плечу балласта правые", L"") \
    X(153, BALLAST_DEPTH_OVERSTEP, L"BALLAST_DEPTH_OVERSTEP", 0, L"Отступления по глубине балласта", L"") \
    X(154, CONTROL_SECTION_OVERSTEP, L"CONTROL_SECTION_OVERSTEP", 0, L"Контрольные участки", L"") \
    X(155, CORRUPT_BLOCK, L"CORRUPT_BLOCK", 13, L"Основной блок отбраковок", L"") \
    X(156, HAND_CORRUPT_BLOCK, L"HAND_CORRUPT_BLOCK", 158, L"Основной блок ручных отбраковок", L"") \
    X(157, CORRUPT_EXT_BLOCK, L"CORRUPT_EXT_BLOCK", 216, L"Дополнительный блок отбраковок", L"") \
    X(158, HAND_CORRUPT_EXT_BLOCK, L"CORRUPT_EXT_BLOCK", 217, L"Дополнительный блок ручных отбраковок", L"") \
    X(159, SHNL02, L"SHNL02", 222, L"Короткие неровности левого рельса на базе 0.2м", L"мм") \
    X(160, SHNR02, L"SHNR02", 223, L"Короткие неровности правого рельса на базе 0.2м", L"мм") \
    X(161, SHNL07, L"SHNL07", 224, L"Короткие неровности левого рельса на базе 0.7м", L"мм") \
    X(162, SHNR07, L"SHNR07", 225, L"Короткие неровности правого рельса на базе 0.7м", L"мм") \
    X(163, SHNL15, L"SHNL15", 226, L"Короткие неровности левого рельса на базе 1.5м", L"мм") \
    X(164, SHNR15, L"SHNR15", 227, L"Короткие неровности правого рельса на базе 1.5м", L"мм") \
    X(165, PICTURES, L"PICTURES", 228, L"Изображения подвагонных камер", L"") \
    X(166, PPR_GRAPH, L"PPR_GRAPH", 285, L"Диаграммы поперечных сечений рельса", L"") \
    X(167, PPR_FILE_CODE, L"PPR_FILE_CODE", 230, L"ППР: Код файла", L"") \
    X(168, PPR_KADR_CODE, L"PPR_KADR_CODE", 231, L"ППР: Код кадра", L"") \
    X(169, PPR_DPP, L"PPR_DPP", 232, L"ППР: ДПП", L"") \
    X(170, RAIL_SWITCHES, L"RAIL_SWITCHES", 0, L"Стрелочные переводы", L"") \
    X(171, RAIL_LEN_LEFT, L"RAIL_LEN_LEFT", 233, L"Длины рельсов левой нити", L"м") \
    X(172, RAIL_LEN_RIGHT, L"RAIL_LEN_RIGHT", 234, L"Длины рельсов правой нити", L"м") \
    X(173, RAILS_LEFT, L"RAILS_LEFT", 0, L"Рельсы левой нити", L"") \
    X(174, RAILS_RIGHT, L"RAILS_RIGHT", 0, L"Рельсы правой нити", L"") \
    X(175, COMPLEX_JOINTS, L"COMPLEX_JOINTS", 237, L"Комплексная оценка стыка", L"") \
    X(176, SLEEPER_LIST, L"SLEEPER_LIST", 0, L"Список шпал", L"") \
    X(177, GPS_STATUS, L"GPS_STATUS", 235, L"Статус GPS", L"") \
    X(178, TIMESTAMP, L"TIMESTAMP", 0, L"Метка времени", L"с") \
    X(179, TILT, L"TILT", 0, L"Наклон", L"") \
    X(180, USK_SUMMARY, L"USK_SUMMARY", 0, L"Суммарные ускорения", L"м/c2") \
    X(181, SUMMARY_ACCELERATION_OVERSTEPS, L"SUMMARY_ACCELERATION_OVERSTEPS", 0, L"Отступления по суммарным ускорениям", L"") \
    X(182, USK_INTEGRAL, L"USK_INTEGRAL", 0, L"Интегральные ускорения", L"м/c2") \
    X(183, COMFORT_INDICATOR_DISCRETE, L"COMFORT_INDICATOR_DISCRETE", 0, L"Показатель комфортности дискретный", L"") \
    X(184, COMFORT_INDICATOR_DISCRETE_OVERSTEPS, L"COMFORT_INDICATOR_DISCRETE_OVERSTEPS", 0, L"Отступления по показателю комфортности", L"") \
    X(185, KREN, L"KREN", 236, L"Крен", L"рад") \
    X(186, TANGAGE, L"TANGAGE", 282, L"Тангаж", L"рад") \
    X(187, MID_LEVEL_HS, L"MID_LEVEL_HS", 0, L"Средний уровень для высоких скоростей", L"мм") \
    X(188, MID_CURV_HS, L"MID_CURV_HS", 0, L"Средняя кривизна для высоких скоростей", L"мм") \
    X(189, JOINT_DEFECTS, L"JOINT_DEFECTS", 238, L"Дефекты стыков", L"") \
    X(190, HEADER_ADDON, L"HEADER_ADDON", 239, L"Дополнительный блок строковых параметров", L"") \
    X(191, USK_BUKS_X_LEFT, L"USK_BUKS_X_LEFT", 240, L"Ускорения буксы по оси X левые", L"м/c2") \
    X(192, USK_BUKS_Y_LEFT, L"USK_BUKS_Y_LEFT", 241, L"Ускорения буксы по оси Y левые", L"м/c2") \
    X(193, USK_BUKS_Z_LEFT, L"USK_BUKS_Z_LEFT", 242, L"Ускорения буксы по оси Z левые", L"м/c2") \
    X(194, USK_BUKS_X_RIGHT, L"USK_BUKS_X_RIGHT", 243, L"Ускорения буксы по оси X правые", L"м/c2") \
    X(195, USK_BUKS_Y_RIGHT, L"USK_BUKS_Y_RIGHT", 244, L"Ускорения буксы по оси Y правые", L"м/c2") \
    X(196, USK_BUKS_Z_RIGHT, L"USK_BUKS_Z_RIGHT", 245, L"Ускорения буксы по оси Z правые", L"м/c2") \
    X(197, USK_BUKS_SUM_LEFT, L"USK_BUKS_SUM_LEFT", 0, L"Суммарные ускорения буксы левые", L"м/c2") \
    X(198, USK_BUKS_SUM_RIGHT, L"USK_BUKS_SUM_RIGHT", 0, L"Суммарные ускорения буксы правые", L"м/c2") \
    X(199, IMPULSE_LEFT_OVERSTEP02, L"IMPULSE_LEFT_OVERSTEP02", 0, L"Импульсные неровности левые 0.2 м", L"мм") \
    X(200, IMPULSE_RIGHT_OVERSTEP02, L"IMPULSE_RIGHT_OVERSTEP02", 0, L"Импульсные неровности правые 0.2 м", L"мм") \
    X(201, IMPULSE_LEFT_OVERSTEP07, L"IMPULSE_LEFT_OVERSTEP07", 0, L"Импульсные неровности левые 0.7 м", L"мм") \
    X(202, IMPULSE_RIGHT_OVERSTEP07, L"IMPULSE_RIGHT_OVERSTEP07", 0, L"Импульсные неровности правые 0.7 м", L"мм") \
    X(203, IMPULSE_LEFT_OVERSTEP10, L"IMPULSE_LEFT_OVERSTEP10", 0, L"Импульсные неровности левые 1.0 м", L"мм") \
    X(204, IMPULSE_RIGHT_OVERSTEP10, L"IMPULSE_RIGHT_OVERSTEP10", 0, L"Импульсные неровности правые 1.0 м", L"мм") \
    X(205, IMPULSE_LEFT_OVERSTEP15, L"IMPULSE_LEFT_OVERSTEP15", 0, L"Импульсные неровности левые 1.5 м", L"мм") \
    X(206, IMPULSE_RIGHT_OVERSTEP15, L"IMPULSE_RIGHT_OVERSTEP15", 0, L"Импульсные неровности правые 1.5 м", L"мм") \
    X(207, RAIL_JAGGY_KM_LIST, L"RAIL_JAGGY_KM_LIST", 0, L"Неровности рельсов по километрам", L"") \
    X(208, TRACKMEASURE, L"TRACKMEASURE", 246, L"Изображения TrackMeasure", L"") \
    X(209, STEP_VERTICAL_LEFT, L"STEP_VERTICAL_LEFT", 247, L"Вертикальные ступеньки левые", L"мм") \
    X(210, STEP_VERTICAL_RIGHT, L"STEP_VERTICAL_RIGHT", 248, L"Вертикальные ступеньки правые", L"мм") \
    X(211, STEP_HORIZONTAL_LEFT, L"STEP_HORIZONTAL_LEFT", 249, L"Горизонтальные ступеньки левые", L"мм") \
    X(212, STEP_HORIZONTAL_RIGHT, L"STEP_HORIZONTAL_RIGHT", 250, L"Горизонтальные ступеньки правые", L"мм") \
    X(213, NER_SHORT_LEFT, L"NER_SHORT_LEFT", 251, L"Неровности на короткой базе левые", L"мм") \
    X(214, NER_SHORT_RIGHT, L"NER_SHORT_RIGHT", 252, L"Неровности на короткой базе правые", L"мм") \
    X(215, NER_MID_LEFT, L"NER_MID_LEFT", 253, L"Неровности на средней базе левые", L"мм") \
    X(216, NER_MID_RIGHT, L"NER_MID_RIGHT", 254, L"Неровности на средней базе правые", L"мм") \
    X(217, NER_LONG_LEFT, L"NER_LONG_LEFT", 255, L"Неровности на длинной базе левые", L"мм") \
    X(218, NER_LONG_RIGHT, L"NER_LONG_RIGHT", 256, L"Неровности на длинной базе правые", L"мм") \
    X(219, LSF_NAME_LEFT, L"LSF_NAME_LEFT", 257, L"Имена LSF левые", L"") \
    X(220, LSF_INDEX_LEFT, L"LSF_INDEX_LEFT", 259, L"Индексы LSF левые", L"") \
    X(221, LSF_NAME_RIGHT, L"LSF_NAME_RIGHT", 260, L"Имена LSF правые", L"") \
    X(222, LSF_INDEX_RIGHT, L"LSF_INDEX_RIGHT", 261, L"Индексы LSF правые", L"") \
    X(223, ZEROLINE_PLAN, L"ZEROLINE_PLAN", 262, L"Нулевая линия плана", L"") \
    X(224, ZEROLINE_LEVEL, L"ZEROLINE_LEVEL", 263, L"Нулевая линия уровня", L"") \
    X(225, ZEROLINE_RICH_LEFT, L"ZEROLINE_RICH_LEFT", 264, L"Нулевая линия рихтовки левая", L"") \
    X(226, ZEROLINE_RICH_RIGHT, L"ZEROLINE_RICH_RIGHT", 265, L"Нулевая линия рихтовки правая", L"") \
    X(227, REPAIR_ESTIMATION, L"REPAIR_ESTIMATION", 266, L"Оценка ремонта", L"") \
    X(228, BALLAST_ARM_LEFT, L"BALLAST_ARM_LEFT", 267, L"Плечо балласта левое", L"") \
    X(229, BALLAST_ARM_RIGHT, L"BALLAST_ARM_RIGHT", 268, L"Плечо балласта правое", L"") \
    X(230, SLEEPER_BOX_DEPTH_LEFT, L"SLEEPER_BOX_DEPTH_LEFT", 269, L"Глубина шпального ящика левая", L"") \
    X(231, SLEEPER_BOX_DEPTH_RIGHT, L"SLEEPER_BOX_DEPTH_RIGHT", 270, L"Глубина шпального ящика правая", L"") \
    X(232, RKV_LEFT, L"RKV_LEFT", 271, L"Параметр РКВ левый", L"") \
    X(233, RKV_RIGHT, L"RKV_RIGHT", 272, L"Параметр РКВ правый", L"") \
    X(234, BK_LEFT, L"BK_LEFT", 273, L"Параметр БК левый", L"") \
    X(235, BK_RIGHT, L"BK_RIGHT", 274, L"Параметр БК правый", L"") \
    X(236, BEACONS_LEFT, L"BEACONS_LEFT", 275, L"Маяки левые", L"") \
    X(237, BEACONS_RIGHT, L"BEACONS_RIGHT", 276, L"Маяки правые", L"") \
    X(238, SLEEPERS, L"SLEEPERS", 277, L"Шпалы", L"") \
    X(239, ACTIVE_WIDTH, L"ACTIVE_WIDTH", 0, L"Активная ширина колеи", L"мм") \
    X(240, RA_SYSCOORD, L"RA_SYSCOORD", 278, L"Системная координата (Орбелиск)", L"") \
    X(241, PPR_ZAZOR_LEFT, L"PPR_ZAZOR_LEFT", 279, L"ППР: Зазор левый", L"мм") \
    X(242, PPR_ZAZOR_RIGHT, L"PPR_ZAZOR_RIGHT", 280, L"ППР: Зазор правый", L"мм") \
    X(243, EQUIVALENT_CONICITY, L"EQUIVALENT_CONICITY", 281, L"Эквивалентная конусность", L"") \
    X(244, LOCAL_TIME, L"LOCAL_TIME", 283, L"Местное время", L"") \
    X(245, RIDE_TIME, L"RIDE_TIME", 284, L"Время поездки", L"") \
    X(246, AXIOM_AX, L"AXIOM_AX", 286, L"Аксиома (AX)", L"") \
    X(247, AXIOM_AY, L"AXIOM_AY", 287, L"Аксиома (AY)", L"") \
    X(248, AXIOM_AZ, L"AXIOM_AZ", 288, L"Аксиома (AZ)", L"") \
    X(249, AXIOM_SDAX, L"AXIOM_SDAX", 289, L"Аксиома (SDAX)", L"") \
    X(250, AXIOM_SDAY, L"AXIOM_SDAY", 290, L"Аксиома (SDAY)", L"") \
    X(251, AXIOM_SDAZ, L"AXIOM_SDAZ", 291, L"Аксиома (SDAZ)", L"") \
    X(252, AXIOM_SPEED, L"AXIOM_SPEED", 292, L"Аксиома (скорость)", L"") \
    X(253, PPR_TEMP_LEFT, L"PPR_TEMP_LEFT", 293, L"ППР: Температура левая", L"°C") \
    X(254, PPR_TEMP_RIGHT, L"PPR_TEMP_RIGHT", 294, L"ППР: Температура правая", L"°C") \
    X(255, RAIL_MOVEMENT, L"RAIL_MOVEMENT", 0, L"Подвижки рельсов", L"") \
    X(256, RA_ZAZOR_LEFT, L"RA_ZAZOR_LEFT", 295, L"Зазор Орбелиск, левая нить", L"мм") \
    X(257, RA_ZAZOR_RIGHT, L"RA_ZAZOR_RIGHT", 296, L"Зазор Орбелиск, правая нить", L"мм") \
    X(258, RA_TEMP_LEFT, L"RA_TEMP_LEFT", 297, L"Температура Орбелиск, левая нить", L"°C") \
    X(259, RA_TEMP_RIGHT, L"RA_TEMP_RIGHT", 298, L"Температура Орбелиск, правая нить", L"°C") \
    X(260, RA_PICTURES, L"RA_PICTURES", 299, L"Изображения подвагонных камер (Орбелиск)", L"") \
    X(261, JOINTS_LEFT, L"JOINTS_LEFT", 0, L"Стыки левые", L"мм") \
    X(262, JOINTS_RIGHT, L"JOINTS_RIGHT", 0, L"Стыки правые", L"мм") \
    X(263, RA_RAILGAP, L"RA_RAILGAP", 300, L"Стыки (Орбелиск)", L"") \
    X(264, ZAZOR_LEFT_FROM_CONFIG, L"ZAZOR_LEFT_FROM_CONFIG", 0, L"Зазор левый по настройкам", L"мм") \
    X(265, ZAZOR_RIGHT_FROM_CONFIG, L"ZAZOR_RIGHT_FROM_CONFIG", 0, L"Зазор правый по настройкам", L"мм")
