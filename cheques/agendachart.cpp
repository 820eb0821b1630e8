#include "cheques/agendachart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

QChart* graficoagenda(const DueAgenda& agenda) {
    auto* chart = new QChart;
    chart->setTitle("Valores a vencer por semana (R$)");
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // The amounts on the bars and the axis as the shop writes them: 1.234,56.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));

    auto* valores = new QBarSet("Valor");
    QStringList semanas;
    double maior = 0;
    for (const AgendaBar& b : agenda.bars()) {
        const double reais = double(b.centavos) / 100.0;
        valores->append(reais);
        semanas << b.rotulo;
        maior = std::max(maior, reais);
    }
    valores->setColor(QColor(0x2e, 0x6d, 0xb4));
    valores->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(valores);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat("@value");
    series->setLabelsPrecision(12);
    series->setLabelsAngle(-90);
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
