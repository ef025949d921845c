/* Export and calling-convention details of the qawfilter module, kept apart from the API. */
#ifndef QAW_FILTER_EXPORT_H
#define QAW_FILTER_EXPORT_H

#if defined(QAW_BUILDING_FILTER)
#define QAW_API __attribute__((visibility("default")))
#else
#define QAW_API
#endif

#endif /* QAW_FILTER_EXPORT_H */
