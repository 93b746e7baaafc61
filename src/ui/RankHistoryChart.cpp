/*
 * Draws a reports::RankChart as a Qt line chart. Rounds run along the bottom axis and places up
 * the left one. Each team gets one series with the pen that reports::chartPens gives for its
 * index. Save PNG asks the prompter for a file and grabs the view as shown, reporting a failed
 * write as a warning.
 */
#include "RankHistoryChart.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/Prompter.h"

namespace kestrova::ui {

namespace {
// Any dash value not listed falls back to a solid line.
Qt::PenStyle penStyle(reports::ChartPen::Dash d) {
    switch (d) {
        case reports::ChartPen::Dashed:
            return Qt::DashLine;
        case reports::ChartPen::Dotted:
            return Qt::DotLine;
        case reports::ChartPen::DashDot:
            return Qt::DashDotLine;
        case reports::ChartPen::DashDotDot:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}
}  // namespace

RankHistoryChart::RankHistoryChart(const reports::RankChart& chart, app::Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName("frmHistoryChart");
    setWindowTitle("Place after each round");
    auto* c = new QChart;
    c->setTitle("Place after each round");
    auto* rounds = new QValueAxis;
    rounds->setTitleText("Round");
    // Both ranges are at least 1 to 2, so a one-round or one-team chart still has a nonzero axis
    // span.
    rounds->setRange(1, std::max(chart.rounds, 2));
    rounds->setTickType(QValueAxis::TicksDynamic);
    rounds->setTickAnchor(1);
    rounds->setTickInterval(1);
    rounds->setLabelFormat("%d");
    auto* places = new QValueAxis;
    places->setTitleText("Place");
    places->setRange(1, std::max(chart.teams, 2));
    places->setReverse(true);  // the leader at the top
    places->setTickType(QValueAxis::TicksDynamic);
    places->setTickAnchor(1);
    // Place ticks step by teams / 10, but at least 1: 25 teams give a tick every 2 places, and 8
    // teams give one every place.
    places->setTickInterval(std::max(1, chart.teams / 10));
    places->setLabelFormat("%d");
    c->addAxis(rounds, Qt::AlignBottom);
    c->addAxis(places, Qt::AlignLeft);
    // Every team's line its own colour and dash.
    const auto pens = reports::chartPens(chart.lines.size());
    for (size_t i = 0; i < chart.lines.size(); ++i) {
        const auto& line = chart.lines[i];
        auto* series = new QLineSeries;
        series->setName(QString("Team %1").arg(line.team));
        series->setPen(QPen(QColor(QRgb(pens[i].rgb)), 2, penStyle(pens[i].dash)));
        // Places of 0 or less are not plotted; the series line joins the nearest plotted rounds on
        // either side.
        for (int r = 1; r <= static_cast<int>(line.places.size()); ++r)
            if (line.places[static_cast<size_t>(r - 1)] > 0)
                series->append(r, line.places[static_cast<size_t>(r - 1)]);
        c->addSeries(series);
        series->attachAxis(rounds);
        series->attachAxis(places);
    }
    // A legend for a field of a few teams; a large field reads from the lines alone.
    c->legend()->setVisible(chart.lines.size() <= 20);
    c->legend()->setAlignment(Qt::AlignRight);
    view_ = new QChartView(c);
    view_->setObjectName("chartView");
    view_->setRenderHint(QPainter::Antialiasing);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("Save PNG");
    save->setObjectName("savePngButton");
    auto* close = new QPushButton("Close");
    close->setObjectName("closeButton");
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(save, &QPushButton::clicked, this, [this] {
        const auto file = prompter_.chooseFile("Save Chart", "PNG Picture|*.png", "", true);
        if (!file) return;  // a cancelled chooser is silent
        if (!savePng(QString::fromStdString(*file)))
            prompter_.message("Cannot write " + *file, app::Icon::Warning);
    });
    resize(900, 600);
}

// grab() renders the view at its current size, so the saved picture matches the window.
bool RankHistoryChart::savePng(const QString& file) { return view_->grab().save(file, "PNG"); }

}  // namespace kestrova::ui
