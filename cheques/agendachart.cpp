#include "cheques/agendachart.h"

#include "util/ufuncoes.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

namespace {

// The amount of each bar written over it, upwards, as the program writes money ("1.234,50"): the
// series' own labels write a number, without the cents' trailing zero. They follow the bars
// whenever the chart is laid out again.
class BarAmounts : public QObject {
public:
    BarAmounts(QChart* chart, QBarSeries* series, const QList<qint64>& centavos)
        : QObject(chart), chart_(chart), series_(series) {
        for (const qint64 c : centavos) {
            auto* label = new QGraphicsSimpleTextItem(formatavalor(double(c) / 100.0).trimmed(), chart);
            label->setRotation(-90);
            label->setBrush(Qt::black);
            label->setZValue(10);
            labels_ << label;
            reais_ << double(c) / 100.0;
        }
        connect(chart, &QChart::plotAreaChanged, this, &BarAmounts::place);
        place();
    }

private:
    void place() {
        constexpr double kAcima = 4; // between the bar's top and its amount
        for (int i = 0; i < labels_.size(); ++i) {
            QGraphicsSimpleTextItem* label = labels_.at(i);
            const QPointF top = chart_->mapToPosition(QPointF(i, reais_.at(i)), series_);
            // Turned upwards, the text's height lies across the bar.
            label->setPos(top.x() - label->boundingRect().height() / 2, top.y() - kAcima);
        }
    }

    QChart* chart_;
    QBarSeries* series_;
    QList<QGraphicsSimpleTextItem*> labels_;
    QList<double> reais_;
};

} // namespace

QChart* graficoagenda(const DueAgenda& agenda) {
    auto* chart = new QChart;
    chart->setTitle("Valores a vencer por semana (R$)");
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // The axis as the shop writes numbers: 1.234.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));

    auto* valores = new QBarSet("Valor");
    QStringList semanas;
    QList<qint64> centavos;
    double maior = 0;
    for (const AgendaBar& b : agenda.bars()) {
        const double reais = double(b.centavos) / 100.0;
        valores->append(reais);
        semanas << b.rotulo;
        centavos << b.centavos;
        maior = std::max(maior, reais);
    }
    valores->setColor(QColor(0x2e, 0x6d, 0xb4));
    auto* series = new QBarSeries;
    series->append(valores);
    chart->addSeries(series);

    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(semanas);
    QFont pequena = eixoX->labelsFont();
    pequena.setPointSizeF(pequena.pointSizeF() * 0.85);
    eixoX->setLabelsFont(pequena);
    chart->addAxis(eixoX, Qt::AlignBottom);
    series->attachAxis(eixoX);
    auto* eixoY = new QValueAxis;
    // Room above the highest bar for its amount.
    eixoY->setRange(0, maior > 0 ? maior * 1.7 : 1.0);
    eixoY->setLabelFormat("%.0f");
    chart->addAxis(eixoY, Qt::AlignLeft);
    series->attachAxis(eixoY);
    new BarAmounts(chart, series, centavos);
    return chart;
}

QImage imagemgraficoagenda(const DueAgenda& agenda, const QSize& tamanho) {
    QGraphicsScene scene;
    QChart* chart = graficoagenda(agenda);
    scene.addItem(chart); // the scene owns it
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(tamanho)));
    scene.setSceneRect(chart->geometry());
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(tamanho)), scene.sceneRect());
    return imagem;
}
