// The service report PDF documents.
export { buildEventReportPdf, buildPeriodReportPdf } from "./buildReportPdf";
export { brandReportPdf, type ReportBranding } from "./brandReportPdf";
export { planOutcomeText, reportDurationText } from "./durationText";
export { pdfSafeText } from "./pdfText";
export { writeReportPdf } from "./writeReportPdf";
