// The envelope editor's rules without its window: the twelve values, the graph's layout, the handle
// drags, the buttons and the text built on OK.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class EnvelopeModel {
public:
    // Box indices of the twelve values.
    enum Box { P1, P2, P3, V1, V2, V3, V4, Pre, Ovl, P4, P5, V5, BoxCount };
    // Handle k stands for point k + 1; its two boxes.
    static constexpr int HandleCount = 5;

    // The values of env (an empty text already replaced by the default), pre and ovl.
    EnvelopeModel(float Tempo, qint32 Length, const QString& env, const QString& pre, const QString& ovl, float pre0,
                  float ovl0, float pre1, float ovl1);

    std::array<QString, BoxCount> Params;
    float NoteMs = 0;
    qint32 OtoPre = 0, OtoOvl = 0, NextPre = 0, NextOvl = 0;
    bool Related = true;

    // Where the graph's parts stand in a surface of the given inner size (twips).
    struct Layout {
        double MsScale = 0;
        double PercentScale = 0;
        double GraphBottom = 0;
        double GraphRight = 0;
        double PreX = 0;
        double OvlX = 0;
        std::array<double, HandleCount> Left{};
        std::array<double, HandleCount> Top{};
    };
    // None while the surface is too low to hold the graph.
    std::optional<Layout> Place(double scaleWidth, double scaleHeight) const;

    struct BoxText {
        int Box;
        QString Text;
    };
    // A handle moved to (left, top) before the limits: its place within them, and the boxes to
    // update in order, with the values already in Params.
    struct DragResult {
        double Left = 0;
        double Top = 0;
        std::vector<BoxText> Boxes;
    };
    DragResult Drag(int handle, double left, double top, const Layout& lay);

    // The buttons: the boxes they set, in order.
    std::vector<BoxText> Gen() const;
    std::vector<BoxText> Normalize() const;
    static std::vector<BoxText> Reset();
    static std::vector<BoxText> AddPoint5();

    // A typed box text as the box keeps it: empty stays empty, anything else the text of its
    // leading number held to 16 bits.
    static QString CleanText(const QString& text);

    // The result of OK: env ("" for the default envelope), pre and ovl.
    void Build(QString& env, QString& pre, QString& ovl) const;

private:
    double Value(int box) const;
    // The span of the note's sound in ms, pre being the pre box or the bank's value.
    double Span() const;
};
