// The four option sets of the configuration folder, page by page in the
// order of their files and of the options dialog. Each row: kind, key,
// default, description, choices joined by ";" (empty: a free value).
#include "calclib/options/optiontables.h"

namespace {

// План
const VOptionRow kCalcPage1[] = {
    {1, L"MIN_CURVE_ANGLE", L"30", L"минимальный угол поворота кривой (мин.)", L""},
    {1, L"MIN_CURVE_LENGTH", L"25", L"минимальная длина кривой (м)", L""},
    {1, L"MAX_PLAN_OFFSET", L"15", L"максимальное отклонение от паспорта (см)", L""},
    {1, L"INSERTION_LENGTH_TOLERANCE", L"0", L"допуск на длину прямой вставки (мм)", L""},
    {1, L"USE_CONVERGENCE", L"Нет", L"азимутальная поправка", L"Да;Нет"},
    {1, L"PRESERVE_PASSPORT", L"Да", L"сохранять число радиусов при разметке по паспорту", L"Да;Нет"},
};

// Паспортизация кривых
const VOptionRow kCalcPage2[] = {
    {1, L"INITIAL_SPEEDS", L"минимальная на кривой", L"скорости по умолчанию", L"минимальная на кривой;максимальная на кривой"},
};

// Карточки кривых
const VOptionRow kCalcPage3[] = {
    {1, L"SHOW_CURV_AND_LEVEL", L"Да", L"выводить кривизну и уровень", L"Да;Нет"},
    {1, L"SHOW_MARKS", L"Да", L"выводить разметку", L"Да;Нет"},
    {1, L"SHOW_PASSPORT_CURVES", L"Да", L"выводить паспорт/проект", L"Да;Нет"},
    {1, L"SHOW_PLAN_OFFSET", L"Нет", L"всегда выводить отклонения в плане", L"Да;Нет"},
    {1, L"CURVE_IMAGE_FORMAT", L"PNG", L"формат графиков", L"SVG;PNG"},
};

// Профиль
const VOptionRow kCalcPage4[] = {
    {1, L"USE_TANGAGE", L"Нет", L"использовать тангаж для расчета профиля", L"Да;Нет"},
    {1, L"USE_GPS_ALTITUDE", L"Да", L"корректировать профиль по данным GPS", L"Да;Нет"},
    {1, L"USE_GNSS_ALTITUDE", L"Да", L"корректировать профиль по данным ГНСС из БПД", L"Да;Нет"},
    {1, L"USE_PROFILE_REFERENCE_POINTS", L"Да", L"корректировать профиль по опорным точкам", L"Да;Нет"},
    {1, L"BIND_PROFILE", L"Нет", L"привязывать профиль к опорным точкам", L"Да;Нет"},
    {1, L"MIN_PROFILE_ELEMENT_LENGTH", L"200", L"минимальная длина элемента (м)", L""},
    {1, L"MAX_PROFILE_OFFSET", L"150", L"максимальное отклонение от спрямленного профиля (мм)", L""},
    {1, L"DROP_MARKS_ON_PROFILE", L"Да", L"привязывать метки к профилю", L"Да;Нет"},
    {1, L"MAX_DISTANCE_BTW_MARKS", L"5000", L"максимальное расстояние между опорными отметками профиля (м)", L""},
    {1, L"AUTOMARK_VERTICAL_CURVES", L"Нет", L"автоматическая разметка вертикальных кривых", L"Да;Нет"},
    {1, L"PROFILE_TYPE", L"по средней линии", L"тип расчета профиля", L"по средней линии;по нижней нити"},
};

// Отжатия
const VOptionRow kCalcPage5[] = {
    {1, L"MAX_DIFF_WIDTH", L"ЦДИ-436/р", L"максимальная разность ШК с нагрузкой и без (мм)", L"ЦДИ-436/р;0;1;2;3;4;5;6;7;8;9;10"},
    {1, L"DIFF_WIDTH_USE_PPR", L"Да", L"использовать канал ППР", L"Да;Нет"},
};

// Износ
const VOptionRow kCalcPage6[] = {
    {1, L"EXT_WEAR_THRESHOLD", L"15", L"Порог износа нерабочей грани рельса", L""},
    {1, L"WIDTH_CORRECTION_WEAR_SOURCE", L"ППР по рабочей грани", L"Источник данных для ведомости ДФ-ИЗ", L"ППР;ППР по рабочей грани"},
};

// Балласт
const VOptionRow kCalcPage7[] = {
    {1, L"BALLAST_ARM_THRESHOLD", L"400", L"Порог плеча балластной призмы (мм)", L""},
};

// Эквивалентная конусность
const VOptionRow kCalcPage8[] = {
    {1, L"EQUIVALENT_CONICITY_THRESHOLD", L"0.4", L"Порог эквивалентной конусности", L""},
    {1, L"EQUIVALENT_CONICITY_LENGTH", L"5.0", L"Порог длины (м)", L""},
};

// Неровности на поверхности катания
const VOptionRow kCalcPage9[] = {
    {1, L"IMPULSE_SOURCE", L"ППР", L"Источник данных", L"ППР;БК"},
    {1, L"JOINT_COORDINATE_SOURCE", L"накладки", L"Источник данных для определения координат стыков", L"КОС;накладки"},
    {1, L"IMPULSE_THRESHOLD10", L"2", L"Порог неровностей в диапазоне 1.0 м (мм)", L""},
    {1, L"CUT_PER_RUN", L"0.2", L"Глубина съёма металла за проход рельсошлифовальной машины (мм)", L""},
};

// Комплексная оценка стыка
const VOptionRow kCalcPage10[] = {
    {1, L"JOINT_APR_COORD_PRORITY", L"Да", L"Приоритет координат изолирующих стыков из БПД", L"Да;Нет"},
};

// Станционные пути
const VOptionRow kCalcPage11[] = {
    {1, L"STATION_PROFILE_SHOW_STOLBIK_NAME", L"Нет", L"Показывать названия предельных столбиков", L"Да;Нет"},
    {1, L"STATION_PROFILE_SHOW_IZOSTYK_NAME", L"Нет", L"Показывать названия изостыков", L"Да;Нет"},
    {1, L"SHOW_STATION_OBJECTS_HEIGHT", L"Да", L"Показывать высоту объектов на профиле", L"Да;Нет"},
    {1, L"SHOW_ALL_LENGTH", L"Да", L"Показывать длину всех уклонов", L"Да;Нет"},
    {1, L"PRECISE_COORDINATES", L"Да", L"Координаты объектов с точностью до сантиметра", L"Да;Нет"},
    {1, L"PRECISE_DISTANCES", L"Да", L"Расстояния до оси с точностью до сантиметра", L"Да;Нет"},
    {1, L"EXPAND_STATION_WAY_RANGE", L"100.0", L"Запас за границами пути при экспорте для ИСУЖТ (м)", L""},
    {1, L"EXPORT_PROFILE_PRECISION_CM", L"Да", L"Сохранять профиль для ИСУЖТ с точностью до сантиметра", L"Да;Нет"},
    {1, L"ZIP_EXPORTED_STATION_WAY", L"Да", L"Сохранять данные для ИСУЖТ в zip-архиве", L"Да;Нет"},
};

// Полный профиль рельса
const VOptionRow kCalcPage12[] = {
    {1, L"PPR_SERVER_ADDRESS", L"localhost", L"Адрес сервера", L""},
    {1, L"PPR_SERVER_PORT", L"7000", L"Порт сервера", L""},
    {1, L"LOAD_PPR_GRAPHICS_OVERSTEP", L"Нет", L"Загружать диаграммы в местах отступлений по боковому износу", L"Да;Нет"},
    {1, L"LOAD_PPR_GRAPHICS_RADIUS", L"Нет", L"Загружать диаграммы в точках максимального износа на кривой", L"Да;Нет"},
    {1, L"LOAD_PPR_GRAPHICS_PK", L"Да", L"Загружать диаграммы в точках максимального износа на пикете", L"Да;Нет"},
    {1, L"SHIFT_ZAZOR_PPR", L"Да", L"Корректировать привязку к номеру кадра", L"Да;Нет"},
};

// Линейное видео
const VOptionRow kCalcPage13[] = {
    {1, L"LEFT_LV_SERVER_ADDRESS", L"localhost", L"Адрес сервера (левый борт)", L""},
    {1, L"LEFT_LV_SERVER_PORT", L"7000", L"Порт сервера (левый борт)", L""},
    {1, L"RIGHT_LV_SERVER_ADDRESS", L"localhost", L"Адрес сервера (правый борт)", L""},
    {1, L"RIGHT_LV_SERVER_PORT", L"7000", L"Порт сервера (правый борт)", L""},
};

// Привязка фото зазоров
const VOptionRow kCalcPage14[] = {
    {1, L"USE_DPP_PPR", L"Нет", L"Использовать ДПП ППР", L"Да;Нет"},
    {1, L"UPDATE_CAMERA_SHIFT", L"Нет", L"Обновлять смещение ДПП при просмотре", L"Да;Нет"},
    {1, L"LEFT_CAMERA_SERVER_ADDRESS", L"localhost", L"Адрес камеры левого борта", L""},
    {1, L"LEFT_CAMERA_SERVER_PORT", L"12600", L"Порт камеры левого борта", L""},
    {1, L"LEFT_CAMERA_SHIFT_POSITIVE", L"0", L"Смещение ДПП для левого борта (+)", L""},
    {1, L"LEFT_CAMERA_SHIFT_NEGATIVE", L"0", L"Смещение ДПП для левого борта (-)", L""},
    {1, L"LEFT_CAMERA_SCALE", L"0.8", L"Масштаб камеры левого борта", L""},
    {1, L"LEFT_CAMERA_ORIENTATION", L"Вертикальная", L"Ориентация камеры левого борта", L"Вертикальная;Горизонтальная"},
    {1, L"RIGHT_CAMERA_SERVER_ADDRESS", L"localhost", L"Адрес камеры правого борта", L""},
    {1, L"RIGHT_CAMERA_SERVER_PORT", L"12600", L"Порт камеры правого борта", L""},
    {1, L"RIGHT_CAMERA_SHIFT_POSITIVE", L"0", L"Смещение ДПП для правого борта (+)", L""},
    {1, L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"0", L"Смещение ДПП для правого борта (-)", L""},
    {1, L"RIGHT_CAMERA_SCALE", L"0.8", L"Масштаб камеры правого борта", L""},
    {1, L"RIGHT_CAMERA_ORIENTATION", L"Вертикальная", L"Ориентация камеры правого борта", L"Вертикальная;Горизонтальная"},
};

// Экспорт в GPX
const VOptionRow kCalcPage15[] = {
    {1, L"GPX_COORDINATES_SOURCE", L"GPS", L"Источник координат объектов", L"GPS;БИНС"},
    {1, L"GPX_COORDINATES_STEP", L"5", L"Шаг записи трека (м)", L""},
};

// Импорт от Орбелиск
const VOptionRow kCalcPage16[] = {
    {2, L"RA_ZAZ_XML_FOLDER", L"D:\\EKASUI\\DATA\\ZAZOR\\", L"Путь к папке c XML (зазоры)", L""},
    {2, L"RA_SLEEPERS_XML_FOLDER", L"D:\\EKASUI\\DATA\\SLEEPERS\\", L"Путь к папке c XML (шпалы)", L""},
    {2, L"RA_BEACONS_XML_FOLDER", L"D:\\EKASUI\\DATA\\BEACONS\\", L"Путь к папке c XML (сдвижки маячных меток)", L""},
    {2, L"RA_EXPORT_ZAZPPR_FOLDER", L"D:\\EKASUI\\DATA\\EXPORT\\", L"Путь к папке экспорта зазоров ППР", L""},
    {1, L"RA_XMLNAME_GUID", L"Да", L"Имя XML соответствует GUID", L"Да;Нет"},
    {1, L"RA_COORD_TYPE", L"Путевая координата", L"Тип привязки координат", L"Путевая координата;Системная координата;Системная координата после 120 м"},
    {1, L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", L"Смещение системной координаты для положительной скорости", L""},
    {1, L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", L"Смещение системной координаты для отрицательной скорости", L""},
};

// Оценка ремонтов
const VOptionRow kCalcPage17[] = {
    {1, L"ENABLE_REPAIR_2888", L"Да", L"Оценка по 2888р", L"Да;Нет"},
    {1, L"REPAIR_GEOMETRY_AFTER_REPAIR", L"Да", L"Оценка ГРК по файлу после ремонта", L"Да;Нет"},
    {1, L"REPAIR_COORD_DELTA", L"100", L"Разбег координат", L""},
};

// Импорт от AVIKON
const VOptionRow kCalcPage18[] = {
    {1, L"AVIKON_SERVER_ADDRESS", L"127.0.0.1", L"Адрес сервера AVIKON", L""},
    {1, L"AVIKON_SERVER_PORT", L"17750", L"Порт сервера AVIKON", L""},
};

// Графики
const VOptionRow kCalcPage19[] = {
    {1, L"SHOW_UNDEFINED_VALUES", L"Нет", L"Отображать участки, где значения не определены", L"Да;Нет"},
};

// Pages of the calculation set, 19 entries, each pairing a page name with one of the row arrays
// above. A row array takes effect only once it is listed here. Each key occurs once across these
// pages, so no row hides another in the set's name-hash look-up, where a later option of the same
// name takes over. Keep it that way when adding rows. In every row that has choices, the default
// is one of them, so a set reset to defaults shows a listed choice. RA_COORD_OFFSET_POSITIVE_SPEED
// and RA_COORD_OFFSET_NEGATIVE_SPEED also appear in the detection table, but as options of a
// separate set.
const VOptionPage kCalcPages[] = {
    {L"План", kCalcPage1},
    {L"Паспортизация кривых", kCalcPage2},
    {L"Карточки кривых", kCalcPage3},
    {L"Профиль", kCalcPage4},
    {L"Отжатия", kCalcPage5},
    {L"Износ", kCalcPage6},
    {L"Балласт", kCalcPage7},
    {L"Эквивалентная конусность", kCalcPage8},
    {L"Неровности на поверхности катания", kCalcPage9},
    {L"Комплексная оценка стыка", kCalcPage10},
    {L"Станционные пути", kCalcPage11},
    {L"Полный профиль рельса", kCalcPage12},
    {L"Линейное видео", kCalcPage13},
    {L"Привязка фото зазоров", kCalcPage14},
    {L"Экспорт в GPX", kCalcPage15},
    {L"Импорт от Орбелиск", kCalcPage16},
    {L"Оценка ремонтов", kCalcPage17},
    {L"Импорт от AVIKON", kCalcPage18},
    {L"Графики", kCalcPage19},
};

// Ведомости
const VOptionRow kReportPage1[] = {
    {1, L"SAVE_MODE", L"В пользовательскую папку", L"Сохранять ведомости в ...", L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении"},
    {2, L"SAVE_FOLDER", L"", L"Произвольная папка", L""},
    {1, L"OPEN_MODE", L"Определяется ОС", L"Открывать ведомости в ...", L"Встроенный просмотр;Определяется ОС;В Microsoft Internet Explorer;В Microsoft Word;В Microsoft Excel;Произвольная команда"},
    {1, L"OPEN_COMMAND", L"", L"Произвольная команда", L""},
    {1, L"CHART_IMAGE_FORMAT", L"PNG", L"Формат графиков", L"SVG;PNG"},
    {1, L"REPORT_FILE_FORMAT", L"HTML", L"Формат файла", L"HTML;XML"},
};

// The report set has a single page. Its SAVE_MODE and SAVE_FOLDER keys are also the first two keys
// of the export table's first page, with the same defaults and choices. They belong to different
// sets, so changing one leaves the other as it was.
const VOptionPage kReportPages[] = {
    {L"Ведомости", kReportPage1},
};

// Общие настройки
const VOptionRow kExportPage1[] = {
    {1, L"SAVE_MODE", L"В пользовательскую папку", L"Сохранять в ...", L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении"},
    {2, L"SAVE_FOLDER", L"", L"Произвольная папка", L""},
    {1, L"UPLOAD_PREVIEW", L"Да", L"Предварительный просмотр", L"Да;Нет;авто"},
    {1, L"MAX_EXPORT_FILE_SIZE", L"30", L"Максимальный размер файла (Мб)", L""},
};

// Экспорт отступлений, кривых и зазоров
const VOptionRow kExportPage2[] = {
    {1, L"HTTP_SERVER", L"", L"Адрес веб-службы", L""},
    {1, L"FTP_SERVER", L"", L"Сервер FTP", L""},
    {1, L"FTP_USER", L"", L"Пользователь FTP", L""},
    {1, L"FTP_PASSWORD", L"", L"Пароль FTP", L""},
    {1, L"FTP_DIRECTORY", L"", L"Каталог FTP", L""},
};

// Экспорт рубок и стыков
const VOptionRow kExportPage3[] = {
    {1, L"RAILS_HTTP_ADDRESS", L"", L"Адрес веб-службы", L""},
    {1, L"RAILS_FTP_ADDRESS", L"", L"Сервер FTP", L""},
    {1, L"RAILS_FTP_USER", L"WQHUTE8153", L"Пользователь FTP", L""},
    {1, L"RAILS_FTP_PASSWORD", L"7391KTRVNE", L"Пароль FTP", L""},
    {1, L"RAILS_FTP_DIRECTORY", L"GAPS", L"Каталог FTP", L""},
};

// Экспорт отступлений
const VOptionRow kExportPage4[] = {
    {1, L"OVERSTEPS_HTTP_ADDRESS", L"", L"Адрес веб-службы", L""},
    {1, L"OVERSTEPS_FTP_ADDRESS", L"", L"Сервер FTP", L""},
    {1, L"OVERSTEPS_FTP_USER", L"GRK", L"Пользователь FTP", L""},
    {1, L"OVERSTEPS_FTP_PASSWORD", L"TLWvoxe", L"Пароль FTP", L""},
    {1, L"OVERSTEPS_FTP_DIRECTORY", L"", L"Каталог FTP", L""},
};

// Экспорт балловой оценки
const VOptionRow kExportPage5[] = {
    {1, L"PU32_HTTP_ADDRESS", L"", L"Адрес веб-службы", L""},
    {1, L"PU32_FTP_ADDRESS", L"", L"Сервер FTP", L""},
    {1, L"PU32_FTP_USER", L"GRK", L"Пользователь FTP", L""},
    {1, L"PU32_FTP_PASSWORD", L"TLWvoxe", L"Пароль FTP", L""},
    {1, L"PU32_FTP_DIRECTORY", L"", L"Каталог FTP", L""},
};

// Экспорт бокового износа в кривых
const VOptionRow kExportPage6[] = {
    {1, L"CURVE_WEAR_HTTP_ADDRESS", L"", L"Адрес веб-службы", L""},
    {1, L"CURVE_WEAR_FTP_ADDRESS", L"", L"Сервер FTP", L""},
    {1, L"CURVE_WEAR_FTP_USER", L"HEPTALUR", L"Пользователь FTP", L""},
    {1, L"CURVE_WEAR_FTP_PASSWORD", L"FRETAMUL7164", L"Пароль FTP", L""},
    {1, L"CURVE_WEAR_FTP_DIRECTORY", L"INTEGRATION/Bok_iznos", L"Каталог FTP", L""},
};

// Экспорт отступлений в Мирвал для АСУ ВОП
const VOptionRow kExportPage7[] = {
    {1, L"MIRVAL_HTTP_ADDRESS", L"", L"Адрес веб-службы", L""},
    {1, L"MIRVAL_FTP_ADDRESS", L"", L"Сервер FTP", L""},
    {1, L"MIRVAL_FTP_USER", L"GRK", L"Пользователь FTP", L""},
    {1, L"MIRVAL_FTP_PASSWORD", L"TLWvoxe", L"Пароль FTP", L""},
    {1, L"MIRVAL_FTP_DIRECTORY", L"", L"Каталог FTP", L""},
    {2, L"MIRVAL_LOCAL_DIRECTORY", L"", L"Локальный каталог", L""},
};

// Экспорт в СДМИ
const VOptionRow kExportPage8[] = {
    {1, L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", L"Да", L"Игнорировать отступления, не поддерживаемые СДМИ", L"Да;Нет"},
    {1, L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30", L"Да", L"Принудительно записывать балл для зазоров 25-30 мм", L"Да;Нет"},
    {1, L"SDMI_KAPS_RA_RAILGAP", L"Да", L"Экспортировать дополнительные данные по зазорам от Орбелиск (при наличии)", L"Да;Нет"},
};

// Pages of the export set, 8 entries. Pages 3 to 7 repeat one five-row layout (web address,
// server, user, password, directory), and each gives its keys its own prefix. The prefix is what
// keeps those keys distinct within the set. Page 2 uses the unprefixed forms, and page 7 adds a
// sixth row for a local directory. A new page of that layout needs a prefix not yet used here, or
// its keys would take over the look-up of an earlier page's keys.
const VOptionPage kExportPages[] = {
    {L"Общие настройки", kExportPage1},
    {L"Экспорт отступлений, кривых и зазоров", kExportPage2},
    {L"Экспорт рубок и стыков", kExportPage3},
    {L"Экспорт отступлений", kExportPage4},
    {L"Экспорт балловой оценки", kExportPage5},
    {L"Экспорт бокового износа в кривых", kExportPage6},
    {L"Экспорт отступлений в Мирвал для АСУ ВОП", kExportPage7},
    {L"Экспорт в СДМИ", kExportPage8},
};

// Режимы расшифровки
const VOptionRow kDetectPage1[] = {
    {1, L"INSTRUCTION", L"ЦДИ-436/р", L"Инструкция", L"ЦДИ-436/р;ЦП-617"},
    {1, L"SHOW_PASSPORT_WARNINGS", L"Да", L"Выводить предупреждение об ошибках в паспорте", L"Да;Нет"},
    {1, L"DISABLE_ALL_DETECTORS", L"Нет", L"Отключить оценку всех отступлений", L"Да;Нет"},
    {1, L"DETECT_ZERO_ZAZOR", L"Да", L"Оценка слитых зазоров", L"Да;Нет"},
    {1, L"SHOW_WEAR_OVER_15MM", L"Да", L"Выводить износ более 15 мм как близкий к предельному", L"Да;Нет"},
    {1, L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Нет", L"Учитывать ускорения, вызванные длинными неровностями", L"Да;Нет"},
    {1, L"JAGGY_PLAN_ON_CURVES", L"Нет", L"Вычислять длинные неровности в плане на кривых", L"Да;Нет"},
    {1, L"USE_PDB", L"Да", L"Учитывать участки ПДБ", L"Да;Нет"},
    {1, L"LST_ANP_NORMA", L"0.7", L"Норматив Анп для поездов типа Ласточка на кривых радиусом более 400 м (482/р)", L"0.7;0.9"},
    {1, L"ENABLE_1291", L"Да", L"Учитывать распоряжение 1291/р", L"Да;Нет"},
    {1, L"KM_WEIGHT_KVLP_STYLE", L"Нет", L"Приводить первый и последний километр к стандартной длине", L"Да;Нет"},
};

// Режимы расшифровки (Казахстан)
const VOptionRow kDetectPage2[] = {
    {1, L"ENABLE_PRJ", L"Да", L"Ограничения ПРЖ", L"Да;Нет"},
    {1, L"ENABLE_TPLUS", L"авто", L"Ограничения рихтовки в летний период", L"Да;Нет;авто"},
};

// Нулевые линии
const VOptionRow kDetectPage3[] = {
    {1, L"PASSPORT", L"автоматический выбор", L"Паспорт", L"кривые ДИ;кривые ЕКАСУИ;кривые ЗАЛВИР;автоматический выбор;нет"},
    {1, L"PASSPORT_PRIORITY", L"средний", L"Приоритет паспорта", L"нет;минимальный;средний;максимальный"},
    {1, L"ZERO_LINE_CHECK_ANGLE", L"Да", L"Контроль угла поворота", L"Да;Нет"},
    {1, L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"Да", L"Контроль радиусов на смежных участках постоянного возвышения", L"Да;Нет"},
    {1, L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Да", L"Контроль площади под графиком уровня", L"Да;Нет"},
};

// Графическая диаграмма
const VOptionRow kDetectPage4[] = {
    {1, L"SAVE_POLICY_GEOMETRY", L"все", L"Сохранять ленты ГРК", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"SAVE_POLICY_EXTRA", L"все", L"Сохранять ленты доп. параметров", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"SAVE_POLICY_EXTRA_2330", L"все", L"Сохранять ленты доп. параметров (ИСХ-2330)", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"SAVE_POLICY_VZT", L"Нет", L"Сохранять ленты в vzt", L"Да;Нет"},
    {1, L"PRINT_POLICY_GEOMETRY", L"все", L"Печатать ленты ГРК", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"PRINT_POLICY_EXTRA", L"все", L"Печатать ленты доп. параметров", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"PRINT_POLICY_EXTRA_2330", L"все", L"Печатать ленты доп. параметров (ИСХ-2330)", L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет"},
    {1, L"FORCE_GREYSCALE_PRINTING", L"Да", L"Печать в оттенках серого", L"Да;Нет"},
    {1, L"SCALE", L"основной", L"Масштаб", L"основной;дополнительный 1;дополнительный 2"},
    {1, L"SHOW_OPERATOR_MARKS", L"Нет", L"Отображать метки оператора", L"Да;Нет"},
    {1, L"SHOW_DEGREE1_GEOMETRY", L"Нет", L"Отображать отступления 1-й степени на диаграмме ГРК", L"Да;Нет"},
    {1, L"INVERSE_CANTING", L"Нет", L"Инвертировать ось Y на графике подуклонки", L"Да;Нет"},
    {1, L"SHOW_INVALID_COORD", L"Нет", L"Показывать участки выходящие за пределы направления", L"Да;Нет"},
    {1, L"PORTRAIT_ORIENTATION_SPLITTED_PDF", L"Нет", L"Портретная ориентация ГД (по километрам)", L"Да;Нет"},
    {1, L"PORTRAIT_ORIENTATION_SINGLE_PDF", L"Нет", L"Портретная ориентация ГД (объединенная)", L"Да;Нет"},
    {1, L"PORTRAIT_ORIENTATION_TMP", L"Да", L"Портретная ориентация ГД (в vzt)", L"Да;Нет"},
    {1, L"SHOW_PK_CORRUPT", L"Нет", L"Выводить сообщения о сбоях на пикете (если сбойных кадров более 50%)", L"Да;Нет"},
    {1, L"SHOW_CONTROL_SECTION_VALUES", L"Да", L"Показывать значения на контрольных участках", L"Да;Нет"},
    {1, L"SHOW_CONTROL_SECTION_SKO", L"Нет", L"Выводить СКО шаблона и уровня на контрольных участках", L"Да;Нет"},
    {1, L"SHOW_EXCLUDED_ANP_HORIZONTAL", L"Нет", L"Выводить Аг не включенные в оценку из-за наличия Анп с более строгим ограничением", L"Да;Нет"},
    {1, L"SHOW_ACCELERATION_HORIZONTAL_GRAPH", L"Да", L"Выводить график горизонтальных ускорений, вызванных длинными неровностями", L"Да;Нет"},
    {1, L"SHOW_FALLBACK_OVERSTEPS", L"Нет", L"Выводить информацию об отключённых каналах измерений", L"Да;Нет"},
    {1, L"SHOW_CORRUPT_GRAPH", L"Да", L"Отображать график на участках сбоев", L"Да;Нет"},
    {1, L"MARK_AS_DUPLICATE", L"Нет", L"Помечать как дубликат", L"Да;Нет"},
    {1, L"SHOW_EXTRA_PENALTY", L"Да", L"Выводить баллы за дополнительные параметры на основной ГД", L"Да;Нет"},
    {1, L"PAGE_SORTING", L"на нарастание пикетажа", L"Сортировка страниц в едином документе PDF", L"без сортировки;на нарастание пикетажа;на убывание пикетажа"},
    {1, L"LARGE_LEFT_MARGIN", L"Нет", L"Оставлять пустое место слева", L"Да;Нет"},
};

// Источники данных
const VOptionRow kDetectPage5[] = {
    {1, L"WIDTH_SOURCE", L"авто", L"ШК", L"стандарт;спереди;сзади;ППР;авто"},
    {1, L"WEAR_SOURCE", L"ППР по рабочей грани", L"Износ", L"ППР;ППР по рабочей грани"},
    {1, L"ZAZOR_SOURCE", L"стандарт", L"Зазоры", L"стандарт;ППР;Орбелиск"},
    {1, L"TEMPERATURE_SOURCE", L"стандарт", L"Температура", L"стандарт;ППР;Орбелиск"},
    {1, L"PICTURE_SOURCE", L"стандарт", L"Изображения подвагонной камеры", L"стандарт;Орбелиск"},
    {1, L"PLAN_TRUSTED_DATA", L"кривизна", L"Опорный канал для измерений параметров в плане", L"кривизна;уровень;рихтовка левая;рихтовка правая"},
};

// Каналы измерений
const VOptionRow kDetectPage6[] = {
    {1, L"USE_CURV", L"Да", L"Кривизна", L"Да;Нет"},
    {1, L"USE_COURSE", L"Да", L"Курс", L"Да;Нет"},
    {1, L"USE_PIT_LEFT", L"Да", L"Просадка левая", L"Да;Нет"},
    {1, L"USE_PIT_RIGHT", L"Да", L"Просадка правая", L"Да;Нет"},
    {1, L"USE_WIDTH", L"Да", L"ШК", L"Да;Нет"},
    {1, L"USE_WIDTH_FRONT", L"Да", L"ШК спереди", L"Да;Нет"},
    {1, L"USE_WIDTH_BACK", L"Да", L"ШК сзади", L"Да;Нет"},
    {1, L"USE_WIDTH_PPR", L"Да", L"ШК ППР", L"Да;Нет"},
    {1, L"USE_RICH_LEFT", L"Да", L"Рихтовка левая", L"Да;Нет"},
    {1, L"USE_RICH_RIGHT", L"Да", L"Рихтовка правая", L"Да;Нет"},
    {1, L"USE_LEVEL", L"Да", L"Уровень", L"Да;Нет"},
    {1, L"USE_WEAR_LEFT", L"Да", L"Износ левый", L"Да;Нет"},
    {1, L"USE_WEAR_RIGHT", L"Да", L"Износ правый", L"Да;Нет"},
    {1, L"USE_WEAR_LEFT_PPR", L"Да", L"Износ левый ППР", L"Да;Нет"},
    {1, L"USE_WEAR_RIGHT_PPR", L"Да", L"Износ правый ППР", L"Да;Нет"},
    {1, L"USE_WEAR_INT_LEFT_PPR", L"Да", L"Износ рабочей грани левый ППР", L"Да;Нет"},
    {1, L"USE_WEAR_INT_RIGHT_PPR", L"Да", L"Износ рабочей грани правый ППР", L"Да;Нет"},
    {1, L"USE_WEAR_EXT_LEFT_PPR", L"Да", L"Износ нерабочей грани левый ППР", L"Да;Нет"},
    {1, L"USE_WEAR_EXT_RIGHT_PPR", L"Да", L"Износ нерабочей грани правый ППР", L"Да;Нет"},
    {1, L"USE_CANTING_LEFT_PPR", L"Да", L"Подуклонка левая ППР", L"Да;Нет"},
    {1, L"USE_CANTING_RIGHT_PPR", L"Да", L"Подуклонка правая ППР", L"Да;Нет"},
    {1, L"USE_NPK_LEFT_PPR", L"Да", L"Наклон поверхности катания левый ППР", L"Да;Нет"},
    {1, L"USE_NPK_RIGHT_PPR", L"Да", L"Наклон поверхности катания правый ППР", L"Да;Нет"},
    {1, L"USE_ZAZOR_LEFT_PPR", L"Да", L"Зазор левый ППР", L"Да;Нет"},
    {1, L"USE_ZAZOR_RIGHT_PPR", L"Да", L"Зазор правый ППР", L"Да;Нет"},
    {1, L"USE_ZAZOR_LEFT", L"Да", L"Зазор левый", L"Да;Нет"},
    {1, L"USE_ZAZOR_RIGHT", L"Да", L"Зазор правый", L"Да;Нет"},
    {1, L"USE_MAG_ZAZOR_LEFT", L"Да", L"Зазор левый (магнитный)", L"Да;Нет"},
    {1, L"USE_MAG_ZAZOR_RIGHT", L"Да", L"Зазор правый (магнитный)", L"Да;Нет"},
    {1, L"USE_ZAZOR_LEFT_RA", L"Да", L"Зазор левый РА", L"Да;Нет"},
    {1, L"USE_ZAZOR_RIGHT_RA", L"Да", L"Зазор правый РА", L"Да;Нет"},
    {1, L"USE_TEMP_LEFT", L"Да", L"Температура левая", L"Да;Нет"},
    {1, L"USE_TEMP_RIGHT", L"Да", L"Температура правая", L"Да;Нет"},
    {1, L"USE_PPR_TEMP_LEFT", L"Да", L"Температура левая (ППР)", L"Да;Нет"},
    {1, L"USE_PPR_TEMP_RIGHT", L"Да", L"Температура правая (ППР)", L"Да;Нет"},
    {1, L"USE_RA_TEMP_LEFT", L"Да", L"Температура левая (РА)", L"Да;Нет"},
    {1, L"USE_RA_TEMP_RIGHT", L"Да", L"Температура правая (РА)", L"Да;Нет"},
    {1, L"USE_RAIL_LENGTH_LEFT", L"Да", L"Длина рельса левая", L"Да;Нет"},
    {1, L"USE_RAIL_LENGTH_RIGHT", L"Да", L"Длина рельса правая", L"Да;Нет"},
    {1, L"USE_RFID", L"Да", L"RFID метки", L"Да;Нет"},
    {1, L"USE_SWITCHES_LEFT", L"Да", L"Стрелки левые", L"Да;Нет"},
    {1, L"USE_SWITCHES_RIGHT", L"Да", L"Стрелки правые", L"Да;Нет"},
    {1, L"USE_SWITCHES_LEFT_PPR", L"Да", L"Стрелки левые ППР", L"Да;Нет"},
    {1, L"USE_SWITCHES_RIGHT_PPR", L"Да", L"Стрелки правые ППР", L"Да;Нет"},
    {1, L"USE_BUTT_STRAP_LEFT", L"Да", L"Накладки левые ППР", L"Да;Нет"},
    {1, L"USE_BUTT_STRAP_RIGHT", L"Да", L"Накладки правые ППР", L"Да;Нет"},
    {1, L"USE_GRADIENT", L"Да", L"Уклон", L"Да;Нет"},
    {1, L"USE_GPS", L"Да", L"Координаты GPS", L"Да;Нет"},
};

// Привязка пикетажа
const VOptionRow kDetectPage7[] = {
    {1, L"ENABLE_COORDINATES_CORRECTION", L"Да", L"Включить привязку пикетажа", L"Да;Нет"},
    {1, L"COORDINATES_CORRECTION_RFID", L"Нет", L"Метки RFID", L"Да;Нет"},
    {1, L"COORDINATES_CORRECTION_GPS", L"Нет", L"Географические координаты", L"Да;Нет"},
    {1, L"COORDINATES_CORRECTION_SOURCE", L"GPS", L"Источник географических координат", L"GPS;БИНС"},
    {1, L"MAX_SWITCH_CORRECTION_DISTANCE", L"30", L"Порог идентификации стрелки (м)", L""},
    {1, L"SWITCH_SIDE_CORRECTION", L"Да", L"Корректировать сторону стрелки", L"Да;Нет"},
    {1, L"SAVE_CORRECTED_COORDINATE", L"Нет", L"Сохранять скорректированную координату (в файл vzt)", L"Да;Нет"},
    {1, L"NO_CORRECTION_DELAY", L"Да", L"Без задержки в начале поездки", L"Да;Нет"},
    {1, L"NO_ALL_MARKERS", L"Да", L"Скользящая коррекция", L"Да;Нет"},
    {1, L"IDENTIFY_KM_BY_GPS", L"авто", L"Идентификация километров по GPS", L"Да;Нет;авто"},
};

// Экспресс оценка
const VOptionRow kDetectPage8[] = {
    {1, L"EXPRESS_WIDEN_THRESHOLD", L"1548.0", L"Порог уширений", L""},
    {1, L"EXPRESS_NARROW_THRESHOLD", L"1510.0", L"Порог сужений", L""},
    {1, L"EXPRESS_WEAR_THRESHOLD", L"18.0", L"Порог износа", L""},
    {1, L"EXPRESS_ZAZOR_THRESHOLD", L"26.0", L"Порог зазора", L""},
};

// Измерения
const VOptionRow kDetectPage9[] = {
    {1, L"ZAZOR_CORRUPT_DETECTION", L"Да", L"Анализ оптических и магнитных зазоров", L"Да;Нет"},
    {1, L"PPR_SOURCE", L"ПЭВМ-1", L"Источник ППР", L"ПЭВМ-1;ПЭВМ-ППР"},
    {1, L"USE_TRASH_FILTER", L"Да", L"Фильтр измерений входного потока", L"Да;Нет"},
    {1, L"SHOW_CONTROL_SECTION_EXTRA", L"Нет", L"Оценивать дополнительные параметры на контрольных участках", L"Да;Нет"},
    {1, L"USE_P50_CORRECTION", L"Да", L"Вносить поправку в величину износа на рельсах р50", L"Да;Нет"},
    {1, L"GPS_TIME_INTERPOLATION", L"Да", L"Интерполяция отметок времени GPS", L"Да;Нет"},
    {1, L"DATE_TIME_SOURCE", L"авто", L"Источник времени проезда", L"системное время;системное время ПЭВМ-1;время GPS;время начала проезда;авто"},
    {1, L"VERIFY_TIME", L"Да", L"Проверка отметок времени ПЭВМ-1 и GPS", L"Да;Нет"},
    {1, L"RA_COORD_OFFSET_POSITIVE_SPEED", L"0", L"Смещение системной координаты для положительной скорости", L""},
    {1, L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"0", L"Смещение системной координаты для отрицательной скорости", L""},
    {1, L"SAVE_CURVE_MARKS", L"Да", L"Сохранять разметку кривых после поездки", L"Да;Нет"},
    {1, L"SAVE_MODEL_CURVES", L"Нет", L"Сохранять также разметку моделей кривых после поездки", L"Да;Нет"},
};

// Параметры ДС
const VOptionRow kDetectPage10[] = {
    {1, L"VPS", L"", L"Название ДС", L""},
    {1, L"VPS_VENDOR", L"ВЕЛБРА", L"Производитель ДС", L"ВЕЛБРА;ОРБЕЛИСК"},
    {1, L"VPS_MODEL", L"ЗАЛВИР", L"Модель ДС", L"ЗАЛВИР;ПАЛТЕН;ГЕРВИС"},
    {1, L"VPS_NUMBER", L"", L"Бортовой номер вагона", L""},
    {1, L"VPS_EKASUI", L"", L"Идентификатор ЕКАСУИ", L""},
    {1, L"CHIEF", L"", L"Начальник смены", L""},
    {1, L"ACCOMPANIED", L"", L"Сопровождающие", L""},
    {1, L"APPEND_VPS_TO_FILENAME", L"Да", L"Добавлять название ДС к имени файла", L"Да;Нет"},
};

// Экспериментальные
const VOptionRow kDetectPage11[] = {
    {1, L"ENABLE_RST_SIDEWAY_DETECTION", L"Нет", L"Оценивать Рст при съезде на боковой путь", L"Да;Нет"},
    {1, L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Нет", L"Оценивать Рст по обеим нитям", L"Да;Нет"},
    {1, L"APPLY_DIFF_WIDTH_OVERSTEPS", L"Нет", L"Вычислять оценку отжатий", L"Да;Нет"},
    {1, L"FORCE_SUMMARY_WEAR", L"Да", L"Оценивать суммарный износ более 20 мм (2804/р)", L"Да;Нет"},
    {1, L"MEAN_CALC_EXPERIMENT", L"Да", L"Экспериментальная функция вычисления средних", L"Да;Нет"},
    {1, L"LEVEL_WEIGHT_EXPERIMENT", L"Да", L"Экспериментальная функция вычисления весового коэффициента уровня", L"Да;Нет"},
    {1, L"JOINT_CALCULATOR", L"Да", L"Экспериментальная фазировка стыков", L"Да;Нет"},
    {1, L"REQUEST_PPR_DATA", L"Нет", L"Запрос данных с машины ППР", L"Да;Нет"},
    {1, L"DETECT_LEVEL_ON_STRAIGHT", L"Нет", L"Поиск возвышения на прямых", L"Да;Нет"},
    {1, L"DETECT_TAP_MISMATCH", L"Нет", L"Оценка несовпадений отводов", L"Да;Нет"},
    {1, L"EXPAND_VISIBLE_RANGE", L"Да", L"Выводить на ГД участки за границей километра", L"Да;Нет"},
};

// Pages of the detection set, 11 entries. Page 9 repeats the two RA_COORD_OFFSET keys of the
// calculation table's page 16, with the same defaults. Since the two tables make separate sets,
// each with its own file, the two pairs are stored and changed independently. Within this table
// each key occurs once. As in the other tables, each row with choices has its default among them.
const VOptionPage kDetectPages[] = {
    {L"Режимы расшифровки", kDetectPage1},
    {L"Режимы расшифровки (Казахстан)", kDetectPage2},
    {L"Нулевые линии", kDetectPage3},
    {L"Графическая диаграмма", kDetectPage4},
    {L"Источники данных", kDetectPage5},
    {L"Каналы измерений", kDetectPage6},
    {L"Привязка пикетажа", kDetectPage7},
    {L"Экспресс оценка", kDetectPage8},
    {L"Измерения", kDetectPage9},
    {L"Параметры ДС", kDetectPage10},
    {L"Экспериментальные", kDetectPage11},
};

}  // namespace

// The span is built from the whole array, so its size always matches the number of entries in
// kCalcPages and needs no separate count. Because the array has static storage duration, the span
// stays valid for the life of the program and may be kept by the caller.
std::span<const VOptionPage> GetCalcOptionTable() { return kCalcPages; }
// Span over kReportPages, always of size 1. Like the other three getters, it points into a static
// array, so callers must not expect a copy.
std::span<const VOptionPage> GetReportOptionTable() { return kReportPages; }
// Span over the 8 entries of kExportPages. Its size follows the array when pages are added or
// removed.
std::span<const VOptionPage> GetExportOptionTable() { return kExportPages; }
// Span over the 11 entries of kDetectPages. Its size follows the array when pages are added or
// removed.
std::span<const VOptionPage> GetDetectOptionTable() { return kDetectPages; }
