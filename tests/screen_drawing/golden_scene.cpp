#include "tests/screen_drawing/golden_scene.h"

#include "shared/files/cp932.h"
#include "shared/screen/typeface.h"

namespace mojitan::testing {

void drawGoldenScene(Surface& s) {
    Typeface& face = Typeface::programTypeface();
    s.fillBox(0, 0, 799, 599, 2);
    s.fillBox(20, 130, 60, 170, 5);
    s.drawEllipse(520, 22, 50, 0.3, 3, Fill::FILLED);
    s.fillBox(199, 99, 570, 463, 15);
    s.drawLine(385, 99, 385, 463, 1, LineStyle::DASH_DOT);
    s.drawLine(199, 281, 570, 281, 1, LineStyle::DASH_DOT);
    s.drawBox(204, 104, 565, 458, 1, LineStyle::DASH_DOT);
    s.drawText(200, 100, "右"_sj, 20, 20, 14, face);
    s.fillBox(200, 50, 510, 80, 9);
    s.drawText(215, 57, "次は 1画目をなぞろう！"_sj, 1, 1, 0, face);
    s.drawText(20, 300, "A:"_sj, 2, 2, 15, face);
    s.drawText(20, 400, " 12"_sj, 2, 2, 13, face);
    s.fillBox(490, 490, 570, 580, 13);
    s.drawText(495, 495, "→"_sj, 4, 4, 0, face);
    s.drawText(495, 495, "↑"_sj, 4, 4, 0, face);
}

} // namespace mojitan::testing
