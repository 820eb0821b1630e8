#pragma once

#include "cheques/dueagenda.h"
#include "cheques/uqrrelatorio.h"

#include <vector>

// The agenda on A4: the company header titled "Agenda de VENCIMENTOS", the chart of the coming
// weeks, then the overdue cheques and each week, each day under it with its count and total, and
// under each day its cheques with their last day of presentation, the day they prescribe and
// their mark; the total of the open cheques at the end.
class Tqragenda : public Tqrrelatorio {
public:
    explicit Tqragenda(const DueAgenda& agenda);
    Tqragenda(const tv::Query& empresa, const DueAgenda& agenda);

private:
    // The agenda's lines: a group's heading, a day's, or a cheque.
    struct Linha {
        enum class Tipo { Grupo, Dia, Cheque } tipo;
        int grupo = 0, dia = 0, cheque = 0;
    };
    class Linhas : public tv::report::DataSource {
    public:
        Linhas(const DueAgenda& agenda);
        void first() override { atual_ = 0; }
        void next() override { ++atual_; }
        bool eof() const override { return atual_ >= linhas_.size(); }
        QString text(const QString& field) const override;

    private:
        const DueAgenda& agenda_;
        std::vector<Linha> linhas_;
        size_t atual_ = 0;
    };

    const DueAgenda& agenda_;
    Linhas linhas_;
};
