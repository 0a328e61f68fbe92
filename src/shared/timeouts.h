// Every time-out of the program, named, so tests can make them short.
#pragma once

namespace sorvik {

struct Timeouts {
    int connect_ms = 10'000;       // opening a connection to any outside service
    int read_ms = 30'000;          // waiting for the answer of a short exchange (version, login)
    int generation_read_ms = 600'000;  // waiting for a language model to write one item
    int download_read_ms = 120'000;    // a question-bank file or a voice sample
    int speech_read_ms = 120'000;      // the speech service reading one batch aloud
    int retry_backoff_ms = 1'000;      // first pause before a generation request is sent again; doubles
    // The picture of a past-exam chart or notice item: the booklet goes on without it.
    int image_connect_ms = 5'000;
    int image_total_ms = 20'000;
    // Mailing the workbook to the administrator: reaching the mail server, and the whole exchange
    // (a large workbook on a slow line).
    int mail_connect_ms = 10'000;
    int mail_total_ms = 120'000;
    // LibreOffice turning one book cover into a PDF for its thumbnail; past it the cover gets
    // the drawn placeholder.
    int cover_conversion_ms = 120'000;
};

Timeouts& timeouts();

}  // namespace sorvik
