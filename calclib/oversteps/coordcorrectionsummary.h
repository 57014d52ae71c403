#pragma once

// The end of the coordinate-correction stage of a ride: the summary of the
// process-wide coordinate correction, the stage's own unprocessed-data
// record, and the correction cleared for the next ride.
//
// With bindings, three records at level info: "Ошибка координаты: %f м/км"
// (the mean slope of the bindings per kilometre), "Ошибка старта: %f" (the
// correction at coordinate 0) and "Коэффициент поправки диаметра колеса:
// %f"; none without bindings. Then "VCoordCorrector: Необработанные
// данные..." when outputHeld, then the correction is cleared. The
// coordinate-correction mutex is held only while the figures are read and
// while the correction is cleared, never while a record is written. Throws
// nothing: the stage's destructor calls it.
void WriteCoordCorrectorEnd(bool outputHeld) noexcept;
